// Device probe through the VideoNetClient SDK: one record per device found during a search.
#pragma once

#include "VideoNetClient.h"

// Probe callback handed to the SDK: keeps a copy of the first report of each device.
void deviceProbeCallback(const DeviceProbeRecord* record);

// The countdown shown while a probe searches: one line a second from seconds down to 0.
void probeCountdown(int seconds);
