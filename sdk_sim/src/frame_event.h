// Building each SDK's frame descriptor and calling the stream's callback with it.
#pragma once

#include <chrono>
#include <cstdint>

#include "stream.h"

namespace sdksim {

struct FrameEvent {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  bool key = false;
  uint32_t sequence = 0;
  uint64_t stream_ms = 0;                           // stream time of the frame
  std::chrono::system_clock::time_point wall_time;  // clock time of the frame
};

// Calls the stream's callback (read by the caller while it held the worker's mutex) with the
// descriptor of its SDK; with poison set, overwrites the descriptor after the call.
void invokeFrameCallback(const Stream& stream, VideoNetFrameCallback vnc, P2PFrameCallback p2p,
                         void* user, const FrameEvent& event, bool poison);

}  // namespace sdksim
