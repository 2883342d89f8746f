// What the viewer's commands ask of the stream side for the stream that a view shows: close it,
// or put another quality of the same device channel in its place. The commands (the popup
// menu's, closing a view) run on the video window's thread or a host thread, never with the
// screen's UI lock held, since every operation here calls the SDKs and takes registry_mutex.
#pragma once

#include "channel_slot.h"
#include "stream_close.h"
#include "stream_registry.h"

class RenderMain;

class ViewStreams {
 public:
  virtual ~ViewStreams() = default;

  // Stops and disconnects the stream view shows, once (see CloseViewStream).
  virtual ViewClose CloseView(RenderMain& viewer, int view, int* slot) = 0;

  // Replaces old, the live stream view shows, on which StreamRegistry::BeginChange succeeded,
  // by the stream of quality of the same login and device channel. The new stream is connected,
  // registered for view (which takes a new slot) and started while old still runs, and only
  // then is old stopped and disconnected; the view keeps old's last picture until the new
  // stream's first, so it goes dark for no frame. When the recorder refuses that connect (one
  // stream a channel), old is stopped and disconnected first and the connect tried again, and
  // when that fails too, old's quality is connected again in its place; the view keeps old's
  // last picture meanwhile. When nothing can take old's place, the view shows its title, with a
  // red line, and stays closeable: a later close makes no SDK call, old being closed already. A
  // close of the view at any moment of the change wins: every stream the change connected is
  // ended. A view moved by a drag or a viewer replaced meanwhile voids the change: the new
  // stream is ended and old, where it still runs, stays (a stream of the library's own goes with
  // its viewer). A new stream whose start the SDK refuses is ended too, and the view goes back
  // to old where old still runs, else shows its title, with a red line either way. True when
  // view shows the new quality.
  virtual bool ReplaceStream(RenderMain& viewer, const SlotStream& old, StreamQuality quality,
                             int view) = 0;
};

// The library's implementation over its own bridge exports.
ViewStreams& LibraryViewStreams();
