#include "view_channel_map.h"

void ViewChannelMap::Set(int view, int channel) {
  std::lock_guard<std::mutex> lock(mutex);
  map[view] = channel;
}

int ViewChannelMap::Find(int view) const {
  std::lock_guard<std::mutex> lock(mutex);
  const auto it = map.find(view);
  return it == map.end() ? -1 : it->second;
}

bool ViewChannelMap::MapsSlot(int channel, std::optional<int> exceptView) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [view, slot] : map) {
    if (slot == channel && view != exceptView) return true;
  }
  return false;
}
