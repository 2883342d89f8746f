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

int StreamRegistry::TakeReleasedLocked(const RenderMain& viewer, int view, int wantedSlot) {
  for (auto it = released_.begin(); it != released_.end();) {
    const int slot = *it;
    if (slots_[slot].use != Use::Released) {  // the host played back into it meanwhile
      it = released_.erase(it);
      continue;
    }
    // A closed view keeps its slot until it is registered again: it may be this one.
    const bool free = !viewer.m_video_map.MapsSlot(slot, view);
    if (free && (wantedSlot < 0 || slot == wantedSlot)) {
      released_.erase(it);
      return slot;
    }
    ++it;
  }
  return -1;
}

bool StreamRegistry::RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer,
                                  SlotRegistration* out, int wantedSlot) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const int previous = viewer.m_video_map.Find(view);
  int slot = InRange(wantedSlot) ? TakeReleasedLocked(viewer, view, wantedSlot) : -1;
  bool reused = slot >= 0;
  if (slot < 0 && next_decoder_idx < kSlotCount) slot = next_decoder_idx++;
  if (slot < 0) {
    slot = TakeReleasedLocked(viewer, view, -1);
    // Last, the live slot this view is about to leave, when no other view shows it.
    if (slot < 0 && InRange(previous) && slots_[previous].use == Use::Live &&
        !viewer.m_video_map.MapsSlot(previous, view)) {
      ReleaseLocked(previous, &viewer);
      slot = TakeReleasedLocked(viewer, view, previous);
    }
    reused = slot >= 0;
  }
  if (slot < 0) return false;
  ChannelSlot& s = viewer.channelSlots[slot];
  if (reused) {
    // Its last user's picture and flags must not show as the new stream's.
    s.Reset();
    ++stats_.reused;
  } else {
    ++stats_.handedOut;
  }
  viewer.m_video_map.Set(view, slot);
  key_decoder_map[id] = slot;
  slots_[slot] = SlotRecord{Use::Live, id};
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.streamEnded = false;
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  *out = SlotRegistration{slot, s.view_channel, s.quality};
  // The view's earlier stream is no longer shown anywhere: its slot goes back to the pool.
  if (InRange(previous) && previous != slot && !viewer.m_video_map.MapsSlot(previous)) {
    ReleaseLocked(previous, &viewer);
  }
  return true;
}

void StreamRegistry::RegisterPlayback(const StreamIdentity& id, int slot, RenderMain& viewer,
                                      SlotRegistration* out) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  slots_[slot] = SlotRecord{Use::Playback, id};
  ChannelSlot& s = viewer.channelSlots[slot];
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.streamEnded = false;
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  *out = SlotRegistration{slot, s.view_channel, s.quality};
}

void StreamRegistry::ReleaseLocked(int slot, RenderMain* viewer) {
  SlotRecord& r = slots_[slot];
  if (r.use != Use::Live) return;
  const auto it = key_decoder_map.find(r.id);
  if (it != key_decoder_map.end() && it->second == slot) key_decoder_map.erase(it);
  r.use = Use::Released;
  // Before the slot can be handed on: nothing queued or decoding for it may reach the next user.
  if (decoder_) decoder_->CloseChannel(slot);
  if (viewer) viewer->channelSlots[slot].ClearVideo();
  released_.push_back(slot);
}

void StreamRegistry::ReleaseSlot(int slot, StreamFamily family, int64_t hStream) {
  if (!InRange(slot)) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  const SlotRecord& r = slots_[slot];
  const bool itsStream = r.id.family == family && r.id.hStream == hStream;
  // Handed to another stream meanwhile (a quality change may take the slot its view leaves):
  // the slot is that stream's now.
  if (!itsStream && r.use == Use::Live) return;
  if (decoder_) decoder_->CloseChannel(slot);
  // The caller, which shows the view's title from now on, frees the picture itself.
  if (itsStream) ReleaseLocked(slot, nullptr);
}

void StreamRegistry::StreamStopped(StreamFamily family, int64_t hStream) {
  if (!decoder_) return;
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const SlotRecord& r = slots_[slot];
    if ((r.use == Use::Live || r.use == Use::Playback) && r.id.family == family &&
        r.id.hStream == hStream) {
      decoder_->ParkChannel(slot);
    }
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
