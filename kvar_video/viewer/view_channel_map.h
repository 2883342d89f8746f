// Which channel slot each view of the wall shows.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

class ViewChannelMap {
 public:
  // Makes the view show channel (inserting or overwriting its entry).
  void Set(int view, int channel);
  // The view's channel slot, -1 when it has none; never inserts.
  int Find(int view) const;
  // Whether any view, other than exceptView when given, shows channel.
  bool MapsSlot(int channel, std::optional<int> exceptView = std::nullopt) const;

 private:
  mutable std::mutex mutex;
  std::unordered_map<int, int> map;
};
