// How the library ends a stream it registered: at its SDK (stop, then disconnect, through the
// SDK of its family) and in the registry. Called on host and window threads with no viewer lock
// and no registry lock held, since it calls into an SDK.
#pragma once

#include "stream_registry.h"

class RenderMain;

// Stops (command 2) and disconnects id at its SDK, whose results only print; the library then
// forgets what its connect recorded.
void StopAndDisconnect(const StreamIdentity& id);

// The close of a view, by kvVideoClose and the popup's close command.
enum class ViewClose {
  kNoStream,      // the view shows no slot, or one no stream was registered for
  kClosedBefore,  // its stream was closed (or replaced) before: the SDK is not called again
  kClosed,        // closed now; *slot is the view's slot
};
// The view keeps its slot and shows its title from now on.
ViewClose CloseViewStream(RenderMain& viewer, int view, int* slot);
