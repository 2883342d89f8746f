#include "stream_registry.h"

#include <algorithm>

#include "multi_channel_decoder.h"
#include "render_main.h"

namespace {

int SlotSourceOf(StreamFamily family) {
  return family == StreamFamily::P2P ? SlotSource_P2P : SlotSource_VideoNetClient;
}

bool InRange(int slot) {
  return static_cast<unsigned>(slot) < static_cast<unsigned>(StreamRegistry::kSlotCount);
}

}  // namespace

int StreamRegistry::Lookup(const Map& map, const StreamIdentity& id) {
  const auto it = map.find(id);
  return it == map.end() ? 0 : it->second;
}

void StreamRegistry::RecordConnect(const StreamIdentity& id, int deviceChannel, int quality) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  key_channel_map[id] = deviceChannel;
  key_quality_map[id] = quality;
}

void StreamRegistry::ForgetLocked(const StreamIdentity& id) {
  key_channel_map.erase(id);
  key_quality_map.erase(id);
}

void StreamRegistry::ForgetStream(const StreamIdentity& id) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  ForgetLocked(id);
}

int StreamRegistry::TakeReleasedLocked(const RenderMain& viewer, int view) {
  for (auto it = released_.begin(); it != released_.end();) {
    const int slot = *it;
    if (slots_[slot].use != Use::Released) {  // the host played back into it meanwhile
      it = released_.erase(it);
      continue;
    }
    // A closed view keeps its slot until it is registered again: it may be this one.
    if (!viewer.m_video_map.MapsSlot(slot, view)) {
      released_.erase(it);
      return slot;
    }
    ++it;
  }
  return -1;
}

int StreamRegistry::FindStoppedLocked(const RenderMain& viewer, int view) const {
  // Left behind by a replaced viewer: the host stopped the stream, and no view can show or close
  // it any more. Or view's own, which view leaves once it is registered again.
  for (int slot = kFirstLiveSlot; slot < kSlotCount; ++slot) {
    const SlotRecord& r = slots_[slot];
    if (r.use == Use::Live && r.stopped && !r.busy && !r.claimed &&
        !viewer.m_video_map.MapsSlot(slot, view)) {
      return slot;
    }
  }
  return -1;
}

bool StreamRegistry::TakeOverHoldsLocked(const Reservation& res, const RenderMain& viewer,
                                         int view, int previous) const {
  const SlotRecord& r = slots_[res.slot];
  if (r.use != Use::Live || !r.claimed || !(r.id == res.takenFrom) || r.busy) return false;
  if (res.viewsOwnSlot) return previous == res.slot;
  return r.stopped && !viewer.m_video_map.MapsSlot(res.slot, view);
}

bool StreamRegistry::Reserve(const StreamIdentity& id, int view, RenderMain& viewer,
                             Reservation* res, SlotRegistration* out) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  Reservation r;
  // A playback stream the host put above the counter keeps its slot.
  while (next_decoder_idx < kSlotCount && slots_[next_decoder_idx].use != Use::Unused) {
    ++next_decoder_idx;
  }
  if (next_decoder_idx < kSlotCount) {
    r.slot = next_decoder_idx++;
    r.fromCounter = true;
  } else {
    r.slot = TakeReleasedLocked(viewer, view);
    if (r.slot < 0) {
      r.slot = FindStoppedLocked(viewer, view);
      r.stoppedSlot = r.slot >= 0;
    }
    if (r.slot < 0) {
      // Last, the live slot this view is about to leave, when no other view shows it and no
      // command works on its stream.
      const int previous = viewer.m_video_map.Find(view);
      if (InRange(previous) && slots_[previous].use == Use::Live && !slots_[previous].busy &&
          !slots_[previous].claimed && !viewer.m_video_map.MapsSlot(previous, view)) {
        r.slot = previous;
        r.viewsOwnSlot = true;
      }
    }
  }
  if (r.slot < 0) return false;
  SlotRecord& taken = slots_[r.slot];
  if (r.viewsOwnSlot || r.stoppedSlot) {
    // It stays its stream's until Commit, so that a refused registration takes nothing away.
    taken.claimed = true;
    r.takenFrom = taken.id;
  } else {
    taken.use = Use::Reserved;
  }
  *res = r;
  *out = SlotRegistration{r.slot, Lookup(key_channel_map, id), Lookup(key_quality_map, id)};
  return true;
}

void StreamRegistry::Cancel(const Reservation& res) {
  if (!InRange(res.slot)) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  SlotRecord& r = slots_[res.slot];
  if (res.viewsOwnSlot || res.stoppedSlot) {
    if (r.use == Use::Live && r.id == res.takenFrom) r.claimed = false;
    return;
  }
  if (r.use != Use::Reserved) return;
  if (res.fromCounter && res.slot == next_decoder_idx - 1) {
    // The next registration gets the number this one would have had.
    r.use = Use::Unused;
    --next_decoder_idx;
    return;
  }
  r.use = Use::Released;
  released_.push_front(res.slot);
}

bool StreamRegistry::Commit(const Reservation& res, const StreamIdentity& id, int view,
                            RenderMain& viewer, const SlotStream* replacing, bool busy,
                            SlotRegistration* out, std::vector<StreamIdentity>* orphaned) {
  if (!InRange(res.slot)) return false;
  std::lock_guard<std::mutex> lock(registry_mutex);
  const int previous = viewer.m_video_map.Find(view);
  if (replacing) {
    // Closed, moved by a drag or registered again while the change was at the SDK, or its
    // viewer replaced by another: the change is void.
    const SlotRecord& o = slots_[replacing->slot];
    if (o.use != Use::Live || !(o.id == replacing->id) || previous != replacing->slot ||
        (current_viewer_ != 0 && viewer.serial != current_viewer_)) {
      return false;
    }
  }
  const int slot = res.slot;
  SlotRecord& r = slots_[slot];
  if (res.viewsOwnSlot || res.stoppedSlot) {
    if (!TakeOverHoldsLocked(res, viewer, view, previous)) return false;
    ReleaseOrphanLocked(slot, viewer, orphaned);
    released_.pop_back();
  } else if (r.use != Use::Reserved) {
    return false;  // a playback registration took it meanwhile
  }
  ChannelSlot& s = viewer.channelSlots[slot];
  if (res.fromCounter) {
    ++stats_.handedOut;
  } else {
    // Its last user's picture and flags must not show as the new stream's, and what that
    // stream's connect recorded goes with it, unless it lives on in another slot.
    s.Reset();
    if (!(r.id == id) && key_decoder_map.count(r.id) == 0) ForgetLocked(r.id);
    ++stats_.reused;
  }
  // The view goes dark for no frame: the old picture stays until the new stream's first (moved
  // before the view follows, so no frame draws the new slot without it).
  if (replacing) viewer.channelSlots[replacing->slot].MovePictureTo(s);
  viewer.m_video_map.Set(view, slot);
  key_decoder_map[id] = slot;
  r = SlotRecord{};
  r.use = Use::Live;
  r.id = id;
  r.busy = busy;
  r.own = replacing != nullptr;
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  if (out) *out = SlotRegistration{slot, s.view_channel, s.quality};
  // A change's old stream keeps its slot until its new stream's start is answered.
  if (!replacing && InRange(previous) && previous != slot &&
      !viewer.m_video_map.MapsSlot(previous)) {
    // The view's earlier stream is no longer shown anywhere: its slot goes back to the pool.
    ReleaseOrphanLocked(previous, viewer, orphaned);
  }
  return true;
}

bool StreamRegistry::RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer,
                                  SlotRegistration* out, std::vector<StreamIdentity>* orphaned) {
  Reservation res;
  if (!Reserve(id, view, viewer, &res, out)) return false;
  if (Commit(res, id, view, viewer, nullptr, false, out, orphaned)) return true;
  Cancel(res);
  return false;
}

StreamRegistry::ChangeEnd StreamRegistry::FinishChange(const SlotStream& old,
                                                       const SlotStream& fresh, bool started,
                                                       bool oldRuns, int view,
                                                       RenderMain& viewer) {
  ChangeEnd end;
  if (!InRange(old.slot) || !InRange(fresh.slot)) return end;
  std::lock_guard<std::mutex> lock(registry_mutex);
  SlotRecord& f = slots_[fresh.slot];
  SlotRecord& o = slots_[old.slot];
  const bool freshHeld = f.use == Use::Live && f.id == fresh.id;
  const bool oldHeld = o.use == Use::Live && o.id == old.id;
  const bool current = current_viewer_ == 0 || viewer.serial == current_viewer_;
  if (started && freshHeld) {
    f.busy = false;
    if (oldHeld) ReleaseLocked(old.slot, viewer);
    end.shown = true;
    end.stopOld = oldRuns;
    return end;
  }
  end.stopFresh = true;
  if (!started && freshHeld && oldHeld && oldRuns && current &&
      viewer.m_video_map.Find(view) == fresh.slot) {
    // Back to old, which decoded on into its slot meanwhile; the picture the view kept goes
    // back with it unless old has a newer one.
    viewer.channelSlots[fresh.slot].MovePictureTo(viewer.channelSlots[old.slot]);
    viewer.m_video_map.Set(view, old.slot);
    o.busy = false;
    ReleaseLocked(fresh.slot, viewer);
    end.oldKept = true;
    return end;
  }
  // Neither stream keeps the view, which shows its title where it still shows fresh's slot.
  if (freshHeld) ReleaseLocked(fresh.slot, viewer);
  if (oldHeld && !current && !o.own) {
    o.busy = false;  // a host's stream in a replaced viewer: the host's to stop
    return end;
  }
  if (oldHeld) ReleaseLocked(old.slot, viewer);
  end.stopOld = oldRuns;
  return end;
}

void StreamRegistry::ViewerReplaced(RenderMain* previous, const RenderMain& current,
                                    std::vector<StreamIdentity>* orphaned) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  current_viewer_ = current.serial;
  if (!previous) return;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SlotRecord& r = slots_[slot];
    if (r.use == Use::Live && r.own) ReleaseOrphanLocked(slot, *previous, orphaned);
  }
}

void StreamRegistry::ReleaseOrphanLocked(int slot, RenderMain& viewer,
                                         std::vector<StreamIdentity>* orphaned) {
  const SlotRecord& r = slots_[slot];
  if (r.use == Use::Live && r.own && !r.busy && orphaned) orphaned->push_back(r.id);
  ReleaseLocked(slot, viewer);
}

bool StreamRegistry::RegisterPlayback(const StreamIdentity& id, int slot, RenderMain& viewer,
                                      SlotRegistration* out, StreamIdentity* displaced) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  SlotRecord& r = slots_[slot];
  ChannelSlot& s = viewer.channelSlots[slot];
  bool hadLive = false;
  if (r.use == Use::Live) {
    // The live stream goes: none of its frames may reach the playback's slot, and a command
    // working on it finds it ended and stops it itself.
    const auto it = key_decoder_map.find(r.id);
    if (it != key_decoder_map.end() && it->second == slot) key_decoder_map.erase(it);
    hadLive = !r.busy;
    if (hadLive) *displaced = r.id;
    if (decoder_) decoder_->CloseChannel(slot);
    s.Reset();
  }
  r = SlotRecord{};
  r.use = Use::Playback;
  r.id = id;
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  *out = SlotRegistration{slot, s.view_channel, s.quality};
  return hadLive;
}

void StreamRegistry::ReleaseLocked(int slot, RenderMain& viewer) {
  SlotRecord& r = slots_[slot];
  if (r.use != Use::Live) return;
  const auto it = key_decoder_map.find(r.id);
  if (it != key_decoder_map.end() && it->second == slot) key_decoder_map.erase(it);
  // A stopped stream that loses its slot is on its way out (the host disconnects it at the SDK
  // itself): what its connect recorded would never be read again.
  if (r.stopped && key_decoder_map.count(r.id) == 0) ForgetLocked(r.id);
  r.use = Use::Released;
  r.ended = true;
  r.busy = false;
  // Before the slot can be handed on: nothing queued or decoding for it may reach the next user,
  // and a slot that no stream feeds holds no picture.
  if (decoder_) decoder_->CloseChannel(slot);
  viewer.channelSlots[slot].ClearVideo();
  released_.push_back(slot);
}

StreamRegistry::Ending StreamRegistry::EndViewStream(int view, RenderMain& viewer,
                                                     SlotStream* out) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const int slot = viewer.m_video_map.Find(view);
  if (!InRange(slot)) return Ending::kNoStream;
  SlotRecord& r = slots_[slot];
  switch (r.use) {
    case Use::Unused:
      return Ending::kNoStream;
    case Use::Reserved:
    case Use::Released:
      return Ending::kAlreadyEnded;
    case Use::Playback:
    case Use::Live:
      break;
  }
  if (r.ended) return Ending::kAlreadyEnded;
  const ChannelSlot& s = viewer.channelSlots[slot];
  *out = SlotStream{slot, r.id, s.view_channel.load(), s.quality.load()};
  const bool busy = r.busy;
  if (r.use == Use::Live) {
    ReleaseLocked(slot, viewer);
  } else {
    r.ended = true;
    if (decoder_) decoder_->CloseChannel(slot);
    viewer.channelSlots[slot].ClearVideo();
  }
  return busy ? Ending::kEndedWhileBusy : Ending::kEnded;
}

void StreamRegistry::DropLeftovers(const SlotStream& s, RenderMain& viewer) {
  if (!InRange(s.slot)) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  const SlotRecord& r = slots_[s.slot];
  // A live slot needs none of this: its frames carry the generation they were routed under.
  if (r.use != Use::Playback || !r.ended || !(r.id == s.id)) return;
  if (decoder_) decoder_->CloseChannel(s.slot);
  viewer.channelSlots[s.slot].ClearVideo();
}

bool StreamRegistry::BeginChange(int view, RenderMain& viewer, SlotStream* out) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const int slot = viewer.m_video_map.Find(view);
  if (!InRange(slot)) return false;
  SlotRecord& r = slots_[slot];
  // Only the live slot a stream's frames go to has a quality to change; a playback slot keeps
  // what the host chose.
  const auto it = key_decoder_map.find(r.id);
  if (r.use != Use::Live || r.busy || it == key_decoder_map.end() || it->second != slot) {
    return false;
  }
  r.busy = true;
  const ChannelSlot& s = viewer.channelSlots[slot];
  *out = SlotStream{slot, r.id, s.view_channel.load(), s.quality.load()};
  return true;
}

bool StreamRegistry::Holds(const SlotStream& s) const {
  if (!InRange(s.slot)) return false;
  std::lock_guard<std::mutex> lock(registry_mutex);
  const SlotRecord& r = slots_[s.slot];
  return r.use == Use::Live && r.id == s.id;
}

bool StreamRegistry::EndBusy(const SlotStream& s) {
  if (!InRange(s.slot)) return false;
  std::lock_guard<std::mutex> lock(registry_mutex);
  SlotRecord& r = slots_[s.slot];
  if (r.use != Use::Live || !(r.id == s.id)) return true;
  r.busy = false;
  return false;
}

void StreamRegistry::EndStopped(const SlotStream& s, RenderMain& viewer) {
  if (!InRange(s.slot)) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  const SlotRecord& r = slots_[s.slot];
  if (r.use == Use::Live && r.id == s.id) ReleaseLocked(s.slot, viewer);
}

void StreamRegistry::StreamStopped(StreamFamily family, int64_t hStream) {
  // A stream that no slot holds keeps what its connect recorded: a host may stop a stream
  // before it registers and starts it.
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SlotRecord& r = slots_[slot];
    if ((r.use == Use::Live || r.use == Use::Playback) && r.id.family == family &&
        r.id.hStream == hStream) {
      r.stopped = true;
      if (decoder_) decoder_->ParkChannel(slot);
    }
  }
}

void StreamRegistry::StreamStarted(StreamFamily family, int64_t hStream) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (SlotRecord& r : slots_) {
    if (r.use == Use::Live && r.id.family == family && r.id.hStream == hStream) r.stopped = false;
  }
}

std::vector<StreamIdentity> StreamRegistry::OwnStreams() const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  std::vector<StreamIdentity> own;
  for (const SlotRecord& r : slots_) {
    if (r.use == Use::Live && r.own) own.push_back(r.id);
  }
  return own;
}

int StreamRegistry::FindSlot(const StreamIdentity& id) const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const auto it = key_decoder_map.find(id);
  return it == key_decoder_map.end() ? -1 : it->second;
}

bool StreamRegistry::RouteFrame(const StreamIdentity& id, FrameRoute* route) const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const auto it = key_decoder_map.find(id);
  if (it == key_decoder_map.end()) return false;
  route->slot = it->second;
  // Read under the mutex that a release holds while it raises the generation.
  route->generation = decoder_ ? decoder_->Generation(it->second) : 0;
  return true;
}

int StreamRegistry::NextSlot() const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return next_decoder_idx;
}

StreamRegistry::Stats StreamRegistry::GetStats() const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return stats_;
}

size_t StreamRegistry::EntryCount() const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return key_channel_map.size() + key_quality_map.size() + key_decoder_map.size();
}

void StreamRegistry::SwapViews(int a, int b, RenderMain& viewer) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const int slotA = viewer.m_video_map.Find(a);
  const int slotB = viewer.m_video_map.Find(b);
  viewer.m_video_map.Set(a, slotB);
  viewer.m_video_map.Set(b, slotA);
}
