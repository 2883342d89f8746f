// What the viewer's commands ask of the stream side for the stream that a view shows: stop and
// disconnect it, or put another quality of the same device channel in its place. The commands
// (the popup menu's, closing a view) run on the video window's thread or a host thread, never
// with the screen's UI lock held, since every operation here calls the SDKs and takes
// registry_mutex.
#pragma once

#include <cstdint>

#include "channel_slot.h"
#include "stream_registry.h"

class ViewStreams {
 public:
  virtual ~ViewStreams() = default;

  // The stream of slot as the SDKs know it, from the slot's SDK and identity; false for a slot
  // that no stream was ever registered for.
  virtual bool StreamOfSlot(const ChannelSlot& slot, StreamIdentity* id) = 0;
  // True when slot is the live slot the registry gave this stream (a playback slot is not).
  virtual bool IsLiveSlot(const StreamIdentity& id, int slot) = 0;
  // Stops the stream (command 2) and disconnects it through its SDK (the results only print),
  // then drops what the decoder still holds for slot, so no picture of it arrives afterwards.
  // Once per stream: false, with no SDK call, when slot's stream was ended before (its handle
  // may be another stream's by now).
  virtual bool StopStream(const StreamIdentity& id, int slot) = 0;
  // Connects the login's device channel with the stream type of quality, registers it for view
  // (which takes a new slot) and starts it, and only then stops and disconnects old, so the view
  // goes dark for no frame. When the recorder refuses that connect (one stream a channel), old
  // is stopped and disconnected first and the connect tried again; when that fails too, old's
  // quality is connected again in its place, so the view keeps video. True when view shows the
  // new quality; false otherwise, and with old still running when the registration is refused.
  virtual bool ReplaceStream(const StreamIdentity& old, int deviceChannel, StreamQuality quality,
                             int view) = 0;
};

// The library's implementation over its own bridge exports.
ViewStreams& LibraryViewStreams();
