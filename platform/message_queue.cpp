// Per-thread queues and the cross-thread send: the sender waits, and while it waits it
// handles what other threads send to it, so two threads sending to each other never deadlock.
#include "message_queue.h"

#include "window_registry.h"

namespace plat {
namespace {

// Ends with the thread: the thread's windows go and whoever waits on it is released.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> orphans;
    {
      std::lock_guard<std::mutex> lock(queue->mutex);
      queue->alive = false;
      orphans.swap(queue->sent);
    }
    for (auto& sm : orphans) {
      std::lock_guard<std::mutex> lock(sm->sender->mutex);
      sm->done = true;
      sm->sender->wake.notify_all();
    }
    ForgetThreadWindows(queue);
  }
};

thread_local QueueHolder tls_queue;

void Reply(const std::shared_ptr<SentMessage>& sm, LRESULT result) {
  std::lock_guard<std::mutex> lock(sm->sender->mutex);
  sm->result = result;
  sm->done = true;
  sm->sender->wake.notify_all();
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueuePtr() {
  if (!tls_queue.queue) {
    tls_queue.queue = std::make_shared<ThreadQueue>();
    tls_queue.queue->thread = std::this_thread::get_id();
  }
  return tls_queue.queue;
}

ThreadQueue& CurrentQueue() { return *CurrentQueuePtr(); }

bool Enqueue(ThreadQueue& q, QueuedMessage m, bool as_input) {
  std::lock_guard<std::mutex> lock(q.mutex);
  if (!q.alive) return false;
  auto& list = as_input ? q.input : q.posted;
  // Windows keeps only the latest pointer position in a queue.
  if (as_input && m.msg.message == WM_MOUSEMOVE && !list.empty() &&
      list.back().msg.message == WM_MOUSEMOVE && list.back().msg.hwnd == m.msg.hwnd &&
      list.back().msg.wParam == m.msg.wParam) {
    list.back() = m;
  } else {
    list.push_back(m);
  }
  q.Arrived();
  return true;
}

bool ProcessSentMessages(ThreadQueue& q) {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.sent.empty()) return any;
      sm = q.sent.front();
      q.sent.pop_front();
    }
    any = true;
    LRESULT result = 0;
    if (sm->task) {
      result = sm->task();
    } else if (WindowPtr w = LookupWindow(sm->hwnd)) {
      result = CallWindowProcOf(w, sm->message, sm->wParam, sm->lParam);
    }
    Reply(sm, result);
  }
}

LRESULT SendToThread(const std::shared_ptr<ThreadQueue>& target, std::shared_ptr<SentMessage> sm) {
  ThreadQueue& self = CurrentQueue();
  sm->sender = CurrentQueuePtr();
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    if (!target->alive) return 0;
    target->sent.push_back(sm);
    target->Arrived();
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(self.mutex);
      self.wake.wait(lock, [&] { return sm->done || !self.sent.empty(); });
      if (sm->done) return sm->result;
    }
    ProcessSentMessages(self);
  }
}

}  // namespace plat
