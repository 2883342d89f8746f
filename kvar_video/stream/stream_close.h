// How the viewer closes the stream of a view: the stream side stops and disconnects it through
// the SDK of its family and drops whatever of it the decoder still holds. Called on host and
// window threads with no viewer lock held, since it calls into an SDK.
#pragma once

#include <cstdint>

// family is a SlotSource value; false (nothing done) for any other.
bool CloseSlotStream(int slot, int family, int64_t hStream);
