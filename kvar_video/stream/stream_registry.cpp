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

int StreamRegistry::TakeStoppedLocked(RenderMain& viewer, int view) {
  // Left behind by a replaced viewer, or by a view registered again: the host stopped the
  // stream, and no view can show or close it any more.
  for (int slot = kFirstLiveSlot; slot < kSlotCount; ++slot) {
    const SlotRecord& r = slots_[slot];
    if (r.use != Use::Live || !r.stopped || r.busy || viewer.m_video_map.MapsSlot(slot, view)) {
      continue;
    }
    ReleaseLocked(slot, viewer);
    released_.pop_back();
    return slot;
  }
  return -1;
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
    if (r.slot < 0) r.slot = TakeStoppedLocked(viewer, view);
    if (r.slot < 0) {
      // Last, the live slot this view is about to leave, when no other view shows it and no
      // command works on its stream. It stays its stream's until Commit.
      const int previous = viewer.m_video_map.Find(view);
      if (InRange(previous) && slots_[previous].use == Use::Live && !slots_[previous].busy &&
          !viewer.m_video_map.MapsSlot(previous, view)) {
        r.slot = previous;
        r.viewsOwnSlot = true;
      }
    }
  }
  if (r.slot < 0) return false;
  if (!r.viewsOwnSlot) slots_[r.slot].use = Use::Reserved;
  *res = r;
  *out = SlotRegistration{r.slot, Lookup(key_channel_map, id), Lookup(key_quality_map, id)};
  return true;
}

void StreamRegistry::Cancel(const Reservation& res) {
  if (!InRange(res.slot) || res.viewsOwnSlot) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  SlotRecord& r = slots_[res.slot];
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
                            SlotRegistration* out) {
  if (!InRange(res.slot)) return false;
  std::lock_guard<std::mutex> lock(registry_mutex);
  const int previous = viewer.m_video_map.Find(view);
  if (replacing) {
    // Closed, moved by a drag or registered again while the change was at the SDK: the change
    // is void.
    const SlotRecord& o = slots_[replacing->slot];
    if (o.use != Use::Live || !(o.id == replacing->id) || previous != replacing->slot) {
      return false;
    }
  }
  const int slot = res.slot;
  SlotRecord& r = slots_[slot];
  if (res.viewsOwnSlot) {
    if (previous != slot || r.use != Use::Live || r.busy) return false;
    ReleaseLocked(slot, viewer);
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
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  if (out) *out = SlotRegistration{slot, s.view_channel, s.quality};
  if (replacing) {
    ReleaseLocked(replacing->slot, viewer);
  } else if (InRange(previous) && previous != slot && !viewer.m_video_map.MapsSlot(previous)) {
    // The view's earlier stream is no longer shown anywhere: its slot goes back to the pool.
    ReleaseLocked(previous, viewer);
  }
  return true;
}

bool StreamRegistry::RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer,
                                  SlotRegistration* out) {
  Reservation res;
  if (!Reserve(id, view, viewer, &res, out)) return false;
  if (Commit(res, id, view, viewer, nullptr, false, out)) return true;
  Cancel(res);
  return false;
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
  std::lock_guard<std::mutex> lock(registry_mutex);
  bool held = false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SlotRecord& r = slots_[slot];
    if ((r.use == Use::Live || r.use == Use::Playback) && r.id.family == family &&
        r.id.hStream == hStream) {
      r.stopped = true;
      held = true;
      if (decoder_) decoder_->ParkChannel(slot);
    }
  }
  if (held) return;
  // A stream that no slot holds and the host stops is on its way out (its disconnect does not
  // pass through the library): what its connect recorded would never be read again.
  for (Map* map : {&key_channel_map, &key_quality_map}) {
    for (auto it = map->begin(); it != map->end();) {
      it = it->first.family == family && it->first.hStream == hStream ? map->erase(it)
                                                                        : std::next(it);
    }
  }
}

void StreamRegistry::StreamStarted(StreamFamily family, int64_t hStream) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (SlotRecord& r : slots_) {
    if (r.use == Use::Live && r.id.family == family && r.id.hStream == hStream) r.stopped = false;
  }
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
