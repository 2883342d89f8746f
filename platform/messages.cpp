// Message retrieval and delivery: GetMessageW/PeekMessageW take, in Windows' order, the
// messages sent from other threads, posted messages, input, the quit request and WM_PAINT.
#include <chrono>

#include "keymap.h"
#include "message_queue.h"
#include "window_registry.h"
#include "window_test_seam.h"

namespace plat {
namespace {

// A marker, not a window: it selects messages posted with a null window and is compared only,
// never looked up.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

// A range of 0 to 0 lets every message through; any other range includes both ends.
bool Matches(const MSG& m, HWND filter, UINT lo, UINT hi) {
  if (filter == kThreadMessagesOnly) {
    if (m.hwnd != nullptr) return false;
  } else if (filter != nullptr && m.hwnd != filter) {
    return false;
  }
  return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

bool IsMouseMessage(UINT m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK; }
// Presses only, since TranslateMessage makes characters from nothing else.
bool IsKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }

void Stamp(MSG& m) {
  m.time = GetTickCount();
  m.pt = POINT{0, 0};
}

// Windows asks the window for its cursor before it delivers a mouse message.
void SetCursorFor(ThreadQueue& q, const MSG& m) {
  // Button releases do not ask for the cursor; moves, presses and double clicks do.
  if (!IsMouseMessage(m.message) || m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP ||
      m.message == WM_MBUTTONUP) {
    return;
  }
  WindowPtr w = LookupWindow(m.hwnd);
  if (!w) return;
  q.cursor_window = m.hwnd;
  CallWindowProcOf(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                   MAKELPARAM(HTCLIENT, m.message));
}

// The first window of this thread that waits for WM_PAINT and passes the filter.
bool TakePaint(ThreadQueue& q, HWND filter, UINT lo, UINT hi, MSG* out) {
  Registry& r = Windows();
  // The registry lock comes first, then the queue's. Code that needs both must keep this order, or
  // two threads could each hold one and wait for the other.
  std::lock_guard<std::mutex> reg(r.mutex);
  std::lock_guard<std::mutex> lock(q.mutex);
  for (size_t i = 0; i < q.paint.size();) {
    WindowPtr w = r.FindLocked(q.paint[i]);
    // The window is gone or no longer needs painting, so its entry is dropped; i stays, as the
    // next entry has moved into its place.
    if (!w || !w->has_update) {
      q.paint.erase(q.paint.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    MSG m{};
    m.hwnd = q.paint[i];
    m.message = WM_PAINT;
    // The entry is left in the list even when the caller removes messages: WM_PAINT keeps coming
    // until the window's has_update is cleared.
    if (Matches(m, filter, lo, hi)) {
      Stamp(m);
      *out = m;
      return true;
    }
    ++i;
  }
  return false;
}

enum class Got { kNone, kMessage, kQuit };

// One pass looks at each source in turn and returns the first match. Without one it gives up or,
// with wait set, sleeps until something new arrives and starts over. Messages the filter skips
// keep their place.
Got Retrieve(MSG* out, HWND filter, UINT lo, UINT hi, bool remove, bool wait) {
  ThreadQueue& q = CurrentQueue();
  for (;;) {
    ProcessSentMessages(q);
    uint64_t seen;
    bool paint_waiting;
    {
      std::unique_lock<std::mutex> lock(q.mutex);
      // Something was sent after ProcessSentMessages returned and before the lock was taken; it
      // goes ahead of the posted messages.
      if (!q.sent.empty()) continue;
      // Noted under the same lock as the scan. If a message arrives during TakePaint, the counter
      // goes from, say, 7 to 8, and the wait below ends at once instead of missing it.
      seen = q.arrivals;
      paint_waiting = !q.paint.empty();
      for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!Matches(it->msg, filter, lo, hi)) continue;
        *out = it->msg;
        if (remove) q.posted.erase(it);
        return out->message == WM_QUIT ? Got::kQuit : Got::kMessage;
      }
      for (auto it = q.input.begin(); it != q.input.end(); ++it) {
        if (!Matches(it->msg, filter, lo, hi)) continue;
        *out = it->msg;
        if (remove) {
          // The key states advance only when the event is taken out, so GetKeyState answers for
          // the message being processed, not for the keys held right now.
          if (it->has_keys) q.keys = it->keys;
          if (IsKeyMessage(it->msg.message)) q.last_key = *it;
          q.input.erase(it);
          // SetCursorFor runs the window procedure, which may post to this same queue; with the
          // mutex still held that would deadlock.
          lock.unlock();
          SetCursorFor(q, *out);
        }
        return Got::kMessage;
      }
      // Looked at after both lists, so messages posted before PostQuitMessage are still delivered.
      // The filter does not apply to it.
      if (q.quit) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(q.quit_code);
        Stamp(*out);
        if (remove) q.quit = false;
        return Got::kQuit;
      }
    }
    // Only then the process-wide registry lock: most retrievals find no window to paint.
    if (paint_waiting && TakePaint(q, filter, lo, hi, out)) return Got::kMessage;
    if (!wait) return Got::kNone;
    std::unique_lock<std::mutex> lock(q.mutex);
    q.wake.wait(lock, [&] { return q.arrivals != seen; });
  }
}

bool ValidFilter(HWND filter) {
  return filter == nullptr || filter == kThreadMessagesOnly || LookupWindow(filter) != nullptr;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (lpMsg == nullptr || !ValidFilter(hWnd)) return -1;
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true) == Got::kQuit ? FALSE
                                                                                       : TRUE;
}

// Never waits for a message, but still handles what other threads have sent, even when it then
// returns FALSE. WM_QUIT counts as a message here and gives TRUE.
BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  if (lpMsg == nullptr || !ValidFilter(hWnd)) return FALSE;
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0,
                  false) != Got::kNone
             ? TRUE
             : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return FALSE;
  const UINT m = lpMsg->message;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  ThreadQueue& q = CurrentQueue();
  char16_t chars[2] = {0, 0};
  const MSG& last = q.last_key.msg;
  // Only the very key message retrieved last has the characters X produced for it. One that
  // differs, even just in its time, gets its character from the virtual key and the current key
  // states.
  if (last.hwnd == lpMsg->hwnd && last.message == m && last.wParam == lpMsg->wParam &&
      last.lParam == lpMsg->lParam && last.time == lpMsg->time) {
    chars[0] = q.last_key.chars[0];
    chars[1] = q.last_key.chars[1];
  } else {
    chars[0] = CharOfVirtualKey(static_cast<UINT>(lpMsg->wParam), q.keys);
  }
  std::lock_guard<std::mutex> lock(q.mutex);
  for (int i = 1; i >= 0; --i) {  // pushed to the front in reverse, so they come in order
    if (chars[i] == 0) continue;
    QueuedMessage c;
    c.msg = *lpMsg;
    c.msg.message = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.msg.wParam = chars[i];
    // At the front of the posted list, so the character is retrieved before messages that were
    // already waiting.
    q.posted.push_front(c);
    q.Arrived();
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
  WindowPtr w = LookupWindow(lpMsg->hwnd);
  // A window procedure runs only on the thread that owns the window; elsewhere the message is
  // dropped.
  if (!w || w->owner->thread != std::this_thread::get_id()) return 0;
  return CallWindowProcOf(w, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  QueuedMessage m;
  m.msg.hwnd = hWnd;
  m.msg.message = Msg;
  m.msg.wParam = wParam;
  m.msg.lParam = lParam;
  Stamp(m.msg);
  // Without a window the message goes to the calling thread's own queue.
  if (hWnd == nullptr) return Enqueue(CurrentQueue(), m, false) ? TRUE : FALSE;
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return FALSE;
  return Enqueue(*w->owner, m, false) ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return 0;
  // On the owning thread the procedure is called directly, ahead of everything queued.
  if (w->owner->thread == std::this_thread::get_id())
    return CallWindowProcOf(w, Msg, wParam, lParam);
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hWnd;
  sm->message = Msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  // Blocks until the other thread replies. Messages sent to this thread are handled meanwhile, so
  // its window procedures can run inside this call.
  return SendToThread(w->owner, sm);
}

// Sets a flag instead of queueing a message; a second call before it is retrieved just replaces
// the exit code.
void WINAPI PostQuitMessage(int nExitCode) {
  ThreadQueue& q = CurrentQueue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.quit = true;
  q.quit_code = nExitCode;
  q.Arrived();
}

SHORT WINAPI GetKeyState(int nVirtKey) {
  const BYTE state = CurrentQueue().keys[static_cast<unsigned>(nVirtKey) & 0xFF];
  // The sign bit marks a key that is down, bit 0 a toggled one: a state of 0x81 gives 0xFF81,
  // which is negative.
  SHORT result = (state & kKeyDown) ? static_cast<SHORT>(0xFF80) : 0;
  if (state & kKeyToggled) result = static_cast<SHORT>(result | 1);
  return result;
}

}  // extern "C"

namespace platform_test {

namespace {
// Waits without retrieving or handling anything. The predicate runs with the queue's mutex held,
// so it must not lock it again.
template <typename Pred>
bool WaitOnQueue(DWORD timeout_ms, Pred pred) {
  ThreadQueue& q = CurrentQueue();
  std::unique_lock<std::mutex> lock(q.mutex);
  return q.wake.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return pred(q); });
}
}  // namespace

bool WaitForMessage(DWORD timeout_ms) {
  return WaitOnQueue(timeout_ms, [](const ThreadQueue& q) { return q.HasWork(); });
}

// The sent message is not handled here, so its sender stays blocked until this thread next
// processes its queue.
bool WaitForSentMessage(DWORD timeout_ms) {
  return WaitOnQueue(timeout_ms, [](const ThreadQueue& q) { return !q.sent.empty(); });
}

}  // namespace platform_test
