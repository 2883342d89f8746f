// Per-thread message queues: posted messages, input from X, messages sent from other threads,
// the quit flag and the windows waiting for WM_PAINT. Internal to the platform library.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "win32.h"

namespace plat {

using KeyStates = std::array<BYTE, 256>;  // 0x80 down, 0x01 toggled, per virtual key

constexpr BYTE kKeyDown = 0x80;
constexpr BYTE kKeyToggled = 0x01;

struct QueuedMessage {
  MSG msg{};
  // Input from X only: the characters the key produces (for TranslateMessage) and the key
  // states after the event (what GetKeyState reports while the message is processed).
  char16_t chars[2] = {0, 0};
  bool has_keys = false;
  KeyStates keys{};
};

class ThreadQueue;

// A message sent to a window of another thread, or work that must run on that thread.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<LRESULT()> task;  // when set, runs instead of the window procedure
  std::shared_ptr<ThreadQueue> sender;
  LRESULT result = 0;
  bool done = false;  // guarded by sender->mutex
};

class ThreadQueue {
 public:
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<QueuedMessage> posted;
  std::deque<QueuedMessage> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<HWND> paint;  // windows with an update region, in the order they got it
  bool quit = false;
  int quit_code = 0;
  bool alive = true;
  std::thread::id thread;
  // Counts every arrival (sent, posted, input, quit, paint), so that a thread waiting for
  // messages its filter accepts wakes for each new one without spinning on those it skips.
  uint64_t arrivals = 0;

  // Touched only by the owning thread.
  KeyStates keys{};
  QueuedMessage last_key;  // the last key message retrieved, for TranslateMessage
  HWND cursor_window = nullptr;
  HCURSOR cursor = nullptr;

  void Arrived() {
    ++arrivals;
    wake.notify_all();
  }
  bool HasWork() const {
    return !sent.empty() || !posted.empty() || !input.empty() || quit || !paint.empty();
  }
};

// The calling thread's queue, made on first use; it dies with the thread.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueuePtr();

// Adds a message at the back of a queue's posted or input list and wakes its thread; false
// when the thread has ended.
bool Enqueue(ThreadQueue& q, QueuedMessage m, bool as_input);

// Runs a message (or a task) on the thread of target and waits for its result, handling the
// messages sent to the calling thread meanwhile. 0 when target's thread has ended.
LRESULT SendToThread(const std::shared_ptr<ThreadQueue>& target, std::shared_ptr<SentMessage> sm);

// Handles the messages sent to the calling thread; true when there were any.
bool ProcessSentMessages(ThreadQueue& q);

}  // namespace plat
