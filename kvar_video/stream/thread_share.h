// How the decoder's workers are shared out among its busy channels as libavcodec threads, by what
// each channel's decoding costs. A pure rule: a decoder worker applies it a few times a second to
// the costs the channels last reported, holding no lock but its own sharing lock.
#pragma once

#include <vector>

// A stream takes threads when one thread spends more than half the time between its packets on
// it, so a thread carries at most about half a core; it keeps them while it costs more than a
// little over a third (0.35 of a core), so a stream near the line does not reopen its contexts
// at every key frame.
inline constexpr int kTakeThreadsCostMilli = 500;
inline constexpr int kKeepThreadsCostMilli = 350;

struct ChannelCost {
  // Thousandths of a core its decoding takes at its packets' pace, over every thread it uses.
  int costMilli = 0;
  bool needsThreads = false;  // by the rule above
  int threads = 1;            // what it decodes with now
};

// The threads each channel may decode with, in the order given. Each has one; a channel that
// needs threads gets more, one at a time to whichever carries the most cost per thread, until it
// has enough or maxPerChannel, while the workers have whole cores left after the cost of the
// channels that need none and one core for each that does. Enough is at least two, at least what
// carries half a core a thread, and what it has while each of those would still carry more than
// the keep line: the count of a stream that needs threads follows the same lines as the need.
std::vector<int> ShareThreads(const std::vector<ChannelCost>& channels, int workers,
                              int maxPerChannel);
