// The threads of the library's video windows, kept so that unloading the library can end them:
// a window whose procedure and message loop are the library's code must be gone, and its thread
// joined, before that code is unmapped.
//
// Threads: Start on the host threads of the create exports; CloseAll once, on the thread that
// unloads the library (or exits the process). The list's lock is never held across a close
// request or a join.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class VideoWindowThreads {
 public:
  VideoWindowThreads() = default;
  VideoWindowThreads(const VideoWindowThreads&) = delete;
  VideoWindowThreads& operator=(const VideoWindowThreads&) = delete;
  ~VideoWindowThreads() { CloseAll(); }

  // Runs body on a new thread; close, called once at CloseAll from another thread, asks it to
  // end. False, with nothing started, once CloseAll has begun or when no thread can be started.
  bool Start(std::function<void()> body, std::function<void()> close);
  // Asks every thread to end, then joins them. Later Starts are refused.
  void CloseAll();

 private:
  struct Entry {
    std::thread thread;
    std::function<void()> close;
    std::atomic<bool> ended{false};
  };
  // Joins the threads that have ended (their join returns at once). Caller holds mutex_.
  void ReapLocked();

  std::mutex mutex_;
  std::vector<std::unique_ptr<Entry>> entries_;  // guarded by mutex_
  bool closed_ = false;                          // guarded by mutex_
};
