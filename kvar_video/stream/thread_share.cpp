/*
 * Hands out spare worker capacity greedily, one thread a round, until less than a whole core or no
 * channel short of threads is left.
 */
#include "thread_share.h"

#include <algorithm>
#include <cstdint>

std::vector<int> ShareThreads(const std::vector<ChannelCost>& channels, int workers,
                              int maxPerChannel) {
  std::vector<int> threads(channels.size(), 1);
  int64_t spareMilli = int64_t{workers} * 1000;
  // The sum may go below zero; the loop is then skipped and each channel keeps one thread.
  for (const ChannelCost& c : channels) spareMilli -= c.needsThreads ? 1000 : c.costMilli;
  auto enough = [&](const ChannelCost& c) {
    // Both divisions round up: cost 1200 with 4 threads gives taken 3 and kept 4, so 4 is enough
    // if maxPerChannel allows.
    const int taken = (c.costMilli + kTakeThreadsCostMilli - 1) / kTakeThreadsCostMilli;
    const int kept =
        std::min(c.threads, (c.costMilli + kKeepThreadsCostMilli - 1) / kKeepThreadsCostMilli);
    return std::clamp(std::max({2, taken, kept}), 1, std::max(1, maxPerChannel));
  };
  while (spareMilli >= 1000) {
    size_t best = channels.size();
    for (size_t i = 0; i < channels.size(); ++i) {
      if (!channels[i].needsThreads || threads[i] >= enough(channels[i])) continue;
      // The most cost per thread, compared without division.
      if (best == channels.size() || int64_t{channels[i].costMilli} * threads[best] >
                                         int64_t{channels[best].costMilli} * threads[i]) {
        best = i;
      }
    }
    if (best == channels.size()) break;
    ++threads[best];
    spareMilli -= 1000;
  }
  return threads;
}
