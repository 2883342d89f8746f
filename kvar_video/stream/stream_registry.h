// The stream registry shared by both SDK families: per connected stream its device channel and
// quality, per registered live stream its channel slot, and per slot the one record of who owns
// it (nobody, a live stream or a playback stream) and whether that stream has ended. Closes,
// quality changes, registrations and playback registrations change slots only through this
// record, so whichever thread gets there first, the slot, its key, the view map, its decoder
// channel and its picture tell one story.
// Entries are keyed by the stream's full identity; the 32-bit hash_key of the console and log
// lines is only printed.
//
// A live registration comes in two steps around the SDK's answer: Reserve holds a slot, Commit
// gives it the stream and the view (or Cancel gives it back), so a refused SDK call changes
// nothing. A slot whose stream a command is working on at its SDK is busy: a close of it ends it
// here at once, and the command stops it at the SDK when it finishes.
//
// Who stops a stream: the host stops what it connected; the library stops what it connected
// itself (a quality change's streams) as soon as no view of the current viewer shows it. The
// steps here that take such a stream's slot away without a close hand it back to the caller to
// stop, unless a command works on it, which then stops it itself.
//
// Threads: host threads and the video window's thread register, connect, close and stop; SDK
// threads look a live stream's slot up for every frame. registry_mutex guards everything here
// and the identity fields a registration writes into a ChannelSlot. Lock order: registry_mutex
// before the view map's mutex, a decoder channel's mutex and a slot's frame mutex; no SDK call
// and no console or file output under it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "frame_sink.h"

class MultiChannelDecoder;
class RenderMain;

enum class StreamFamily : int { VideoNetClient = 1, P2P = 2 };

struct StreamIdentity {
  StreamFamily family;
  int64_t hStream;  // the SDK's full handle
  int huser;
  bool operator==(const StreamIdentity& o) const {
    return family == o.family && hStream == o.hStream && huser == o.huser;
  }
};

struct StreamIdentityHash {
  size_t operator()(const StreamIdentity& id) const {
    uint64_t h = static_cast<uint64_t>(id.hStream) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(id.huser)) << 1) |
         static_cast<uint64_t>(id.family == StreamFamily::P2P);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The low 32 bits of a handle as the signed value the lines print.
inline int HandleLow32(int64_t handle) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(handle)));
}

// hStream x 100 + huser (+ 10000 for P2P) in wrapping 32-bit arithmetic.
inline int HashKey(const StreamIdentity& id) {
  uint32_t key =
      static_cast<uint32_t>(HandleLow32(id.hStream)) * 100u + static_cast<uint32_t>(id.huser);
  if (id.family == StreamFamily::P2P) key += 10000u;
  return static_cast<int>(key);
}

// What a registration wrote (or will write), for the lines printed outside the registry.
struct SlotRegistration {
  int slot = -1;
  int deviceChannel = 0;
  int quality = 0;
};

// Where a live frame goes: its slot, and the slot's decoder generation when it was looked up,
// so that a frame looked up before its slot was released is not queued after it.
struct FrameRoute {
  int slot = -1;
  uint32_t generation = 0;
};

// A slot's stream as a close or a quality change found it.
struct SlotStream {
  int slot = -1;
  StreamIdentity id{StreamFamily::VideoNetClient, 0, 0};
  int deviceChannel = 0;
  int quality = 0;
};

class StreamRegistry {
 public:
  static constexpr int kFirstLiveSlot = 10;
  static constexpr int kSlotCount = kChannelSlotCount;

  struct Stats {
    int64_t handedOut = 0;  // live registrations given a slot never used live before
    int64_t reused = 0;     // live registrations given a released slot
  };

  // A slot held for a live registration until Commit or Cancel.
  struct Reservation {
    int slot = -1;
    bool fromCounter = false;  // a slot never used live before
    // A live slot that stays its stream's until Commit takes it over: the one the view leaves,
    // or a stopped stream's that no other view shows.
    bool viewsOwnSlot = false;
    bool stoppedSlot = false;
    StreamIdentity takenFrom{StreamFamily::VideoNetClient, 0, 0};  // that slot's stream
  };

  // How a quality change ends once its new stream's start was answered.
  struct ChangeEnd {
    bool shown = false;      // the view shows the new stream
    bool oldKept = false;    // the view shows the old stream again, which runs on
    bool stopFresh = false;  // the caller stops and disconnects the new stream
    bool stopOld = false;    // ... and the old one
  };

  // What a close found.
  enum class Ending {
    kNoStream,         // the view shows no slot, or one no stream was registered for
    kAlreadyEnded,     // closed (or replaced) before: nothing to do at the SDK
    kEnded,            // ended here: the caller stops and disconnects it at its SDK
    kEndedWhileBusy,   // ended here; the command working on it stops it when it finishes
  };

  // decoder, when given, has the channels of released and stopped slots closed; the unit tests
  // of the slot rules go without one.
  explicit StreamRegistry(MultiChannelDecoder* decoder = nullptr) : decoder_(decoder) {}

  // A successful connect: the stream's device channel and quality.
  void RecordConnect(const StreamIdentity& id, int deviceChannel, int quality);
  // The library disconnected the stream: what its connect recorded goes.
  void ForgetStream(const StreamIdentity& id);

  // Holds a slot for a live stream that view is to show, by the slot pool's rule: slots never
  // used live go first, in order, skipping those a playback stream uses; once they are gone, the
  // released slot that waited longest and no other view maps; then a stopped stream's slot that
  // no other view shows; last, the live slot the view itself leaves. Those last two stay their
  // streams' until Commit takes them over. False when no slot can be had. *out gets the slot
  // and what the connect recorded for id, for the lines.
  bool Reserve(const StreamIdentity& id, int view, RenderMain& viewer, Reservation* res,
               SlotRegistration* out);
  // Gives a reserved slot back, as if it had never been taken.
  void Cancel(const Reservation& res);
  // The reserved slot takes id, its identity and quality are filled and view shows it; the
  // view's earlier slot, when no view shows it any more, is released. With replacing (a quality
  // change, whose new stream is the library's own), only while viewer is the current one and
  // replacing's stream still owns the view's slot and was not closed: replacing's picture stays
  // on the view (moved to the new slot) until the new stream's first picture, and replacing
  // keeps its slot, unseen, until FinishChange. busy marks the new stream as one a command still
  // works on. False, with nothing changed, when replacing no longer holds; the caller then
  // cancels. *orphaned (when given) gets the streams of the library's that lost their slots
  // here, for the caller to stop.
  bool Commit(const Reservation& res, const StreamIdentity& id, int view, RenderMain& viewer,
              const SlotStream* replacing, bool busy, SlotRegistration* out,
              std::vector<StreamIdentity>* orphaned = nullptr);
  // Reserve and Commit in one, for a registration that needs no SDK answer in between.
  bool RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer, SlotRegistration* out,
                    std::vector<StreamIdentity>* orphaned = nullptr);

  // The start of a quality change's new stream fresh, committed in old's place on view, was
  // answered: started, it keeps the view and old's slot goes; refused, the view goes back to old
  // when old still runs (oldRuns) and owns its slot, else shows its title. A close, a
  // registration, a playback or a replaced viewer that ended fresh meanwhile ends the change: a
  // host's old stream in a replaced viewer is left to the host, any other goes too. fresh stays
  // busy until this returns.
  ChangeEnd FinishChange(const SlotStream& old, const SlotStream& fresh, bool started,
                         bool oldRuns, int view, RenderMain& viewer);

  // kvVideoGLCreate put current in previous's place (previous null for the first viewer): the
  // slots of streams of the library's lose their views and are released; *orphaned gets those
  // that no command works on, for the caller to stop. Host streams stay the host's.
  void ViewerReplaced(RenderMain* previous, const RenderMain& current,
                      std::vector<StreamIdentity>* orphaned);

  // A playback stream in the slot the host chose; its channel and quality come from its own
  // connect, if it had one through this library. The slot is never handed to a live stream
  // while the playback holds it. A live stream that owned the slot loses it: true with *displaced
  // set, and the caller stops and disconnects that stream.
  bool RegisterPlayback(const StreamIdentity& id, int slot, RenderMain& viewer,
                        SlotRegistration* out, StreamIdentity* displaced);

  // Ends the stream of the slot view shows, once: the slot's key goes (its frames are dropped
  // from now on), its decoder channel is closed and its picture freed; a live slot may go to
  // another stream once no view maps it. The view keeps its slot and shows its title.
  Ending EndViewStream(int view, RenderMain& viewer, SlotStream* out);

  // After a closed playback stream's stop: what its frames left in the decoder goes, unless the
  // slot is another stream's by now.
  void DropLeftovers(const SlotStream& s, RenderMain& viewer);

  // A quality change begins on the live stream view shows: the stream is marked busy. False
  // when the view shows no running live stream, or another command works on it.
  bool BeginChange(int view, RenderMain& viewer, SlotStream* out);
  // Whether s's stream still owns its slot (no close ended it).
  bool Holds(const SlotStream& s) const;
  // The command working on s's stream is done with it: true when a close ended it meanwhile,
  // so the caller stops it at its SDK should it still run.
  bool EndBusy(const SlotStream& s);
  // A change that stopped s's stream and found nothing to put in its place: the stream is ended
  // as a close would (the view shows its title), unless a close did it already.
  void EndStopped(const SlotStream& s, RenderMain& viewer);

  // The stream of family and hStream was stopped (command 2): the decoder frees the contexts of
  // its slots, to open them again from a key frame should it start again; a slot of it that no
  // view shows may go to another stream. Started (command 1) undoes the latter.
  void StreamStopped(StreamFamily family, int64_t hStream);
  void StreamStarted(StreamFamily family, int64_t hStream);

  // The streams of the library's own that hold a slot, for unloading to disconnect.
  std::vector<StreamIdentity> OwnStreams() const;

  // The live slot of a stream, -1 when it has none. Never inserts.
  int FindSlot(const StreamIdentity& id) const;
  // FindSlot for a frame callback, with the slot's decoder generation; false when none.
  bool RouteFrame(const StreamIdentity& id, FrameRoute* route) const;

  int NextSlot() const;
  Stats GetStats() const;
  // Entries of the connect and key maps, for the checks that nothing piles up.
  size_t EntryCount() const;

  // A drag in the wall: views a and b exchange their slots in one step, so that a quality
  // change or a registration commits either before the exchange or after it, never between the
  // reads and the writes. The input hook calls it under the screen's UI lock, which comes first.
  void SwapViews(int a, int b, RenderMain& viewer);

 private:
  using Map = std::unordered_map<StreamIdentity, int, StreamIdentityHash>;
  enum class Use : uint8_t { Unused, Reserved, Live, Playback, Released };
  struct SlotRecord {
    Use use = Use::Unused;
    StreamIdentity id{StreamFamily::VideoNetClient, 0, 0};
    bool ended = false;    // a playback slot's stream was closed (a released slot always is)
    bool busy = false;     // a command works on the stream at its SDK
    bool stopped = false;  // stopped with command 2 and not started again
    bool own = false;      // the library connected the stream (a quality change's)
    bool claimed = false;  // a reservation takes the live slot over at its Commit
  };

  static int Lookup(const Map& map, const StreamIdentity& id);
  // A released slot for view to take, removed from the queue; -1 when none.
  int TakeReleasedLocked(const RenderMain& viewer, int view);
  // A live slot whose stream was stopped and that no other view shows, for view to take over
  // at its Commit; -1 when none. Nothing changes until then.
  int FindStoppedLocked(const RenderMain& viewer, int view) const;
  // Whether the reservation's live slot may still be taken over now.
  bool TakeOverHoldsLocked(const Reservation& res, const RenderMain& viewer, int view,
                           int previous) const;
  // Drops the slot's key entry, closes its decoder channel and frees its picture, and queues it
  // for reuse. Only a live slot is released.
  void ReleaseLocked(int slot, RenderMain& viewer);
  // Releases slot and hands its stream to the caller to stop when it is the library's own and
  // no command works on it (a command stops its streams itself).
  void ReleaseOrphanLocked(int slot, RenderMain& viewer, std::vector<StreamIdentity>* orphaned);
  void ForgetLocked(const StreamIdentity& id);

  MultiChannelDecoder* const decoder_;
  mutable std::mutex registry_mutex;
  Map key_channel_map;
  Map key_quality_map;
  Map key_decoder_map;
  int next_decoder_idx = kFirstLiveSlot;
  std::array<SlotRecord, kSlotCount> slots_;  // registry_mutex
  std::deque<int> released_;                  // registry_mutex; oldest first
  // registry_mutex; serial of the viewer whose views show the slots, 0 until the first is made
  uint64_t current_viewer_ = 0;
  Stats stats_;                               // registry_mutex
};
