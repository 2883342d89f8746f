#include "stream_registry.h"

#include "render_main.h"

namespace {

int SlotSourceOf(StreamFamily family) {
  return family == StreamFamily::P2P ? SlotSource_P2P : SlotSource_VideoNetClient;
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

bool StreamRegistry::RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer,
                                  SlotRegistration* out) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  if (next_decoder_idx >= kSlotCount) return false;
  const int slot = next_decoder_idx;
  viewer.m_video_map.Set(view, slot);
  key_decoder_map[id] = slot;
  ChannelSlot& s = viewer.channelSlots[slot];
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.streamEnded = false;
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  next_decoder_idx = slot + 1;
  *out = SlotRegistration{slot, s.view_channel, s.quality};
  return true;
}

void StreamRegistry::RegisterPlayback(const StreamIdentity& id, int slot, RenderMain& viewer,
                                      SlotRegistration* out) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  ChannelSlot& s = viewer.channelSlots[slot];
  s.huser = id.huser;
  s.hStream = id.hStream;
  s.streamFamily = SlotSourceOf(id.family);
  s.streamEnded = false;
  s.view_channel = Lookup(key_channel_map, id);
  s.quality = Lookup(key_quality_map, id);
  *out = SlotRegistration{slot, s.view_channel, s.quality};
}

int StreamRegistry::FindSlot(const StreamIdentity& id) const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  const auto it = key_decoder_map.find(id);
  return it == key_decoder_map.end() ? -1 : it->second;
}

int StreamRegistry::NextSlot() const {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return next_decoder_idx;
}
