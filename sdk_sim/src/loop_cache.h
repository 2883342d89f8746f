// Encoded loops, one per (codec, size, colour, frame rate) for the whole process, encoded on
// first request on a thread of their own so that connects never wait for the encoder.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "picture_loop.h"

namespace sdksim {

class SIM_INTERNAL LoopCache {
public:
    ~LoopCache();
    void request(const LoopKey& key);
    // The loop once it is encoded; null while it is pending or when its encoding failed.
    std::shared_ptr<const EncodedLoop> peek(const LoopKey& key);
    // Requests the loop and waits for it: kOk or kErrEncoder.
    int prepare(const LoopKey& key);

private:
    struct Entry {
        std::shared_ptr<const EncodedLoop> loop;
        bool done = false;
    };
    void requestLocked(const LoopKey& key);

    std::mutex mutex_;
    std::condition_variable ready_;
    std::map<LoopKey, Entry> entries_;
    std::vector<std::thread> encoders_;
};

}  // namespace sdksim
