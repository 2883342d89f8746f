/*
 * Turns pointer events into zoom and pan state, and elapsed time into animation positions from 0
 * to 1. In GlMouse a press fixes the drag's origin, moves recompute the pan from it, and a release
 * makes the result the base of the next drag; CheckInRect is a separate step that limits the pan.
 * GlAnimator stores a start time and an interval and reads a shared, replaceable clock, so a
 * position is computed when asked for.
 */
#include "gl_mouse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

GlMouse::GlMouse()
    : is_left_down_(false),
      zoom_level_(1.0),
      mouse_mode_(MouseMode_Normal),
      is_ui_click_(false),
      is_left_up_(false),
      is_right_down_(false),
      is_right_up_(false),
      gl_window_width_(0),
      gl_window_height_(0),
      draw_width_half_(0),
      draw_height_half_(0) {}

void GlMouse::KeyEventFuncs(KeyEvent event, DPoint p, short value) {
  const double d = value * 0.002;
  switch (event) {
    case KeyEvent_LButtonDown:
      is_left_down_ = true;
      pos_pre_ = p;
      pos_current_ = p;
      break;
    case KeyEvent_LButtonUp:
      is_left_down_ = false;
      is_ui_click_ = false;
      // Commits the pan, so the next drag adds to it instead of jumping back to the old base.
      pos_pre_move_ = pos_move_;
      break;
    case KeyEvent_RButtonDown:
      is_right_down_ = true;
      break;
    case KeyEvent_RButtonUp:
      is_right_down_ = false;
      break;
    case KeyEvent_MouseMove:
      if (is_left_down_) {
        pos_current_ = p;
        if (mouse_mode_ == MouseMode_Pan && !is_ui_click_) {
          // Pointer travel is divided by the zoom: 100 pixels at zoom 2 pan by 50. Working from
          // the press point rather than the last move keeps rounding from building up.
          pos_move_.x = (p.x - pos_pre_.x) / zoom_level_ + pos_pre_move_.x;
          pos_move_.y = (p.y - pos_pre_.y) / zoom_level_ + pos_pre_move_.y;
        }
      }
      pos_current_move_ = p;
      break;
    case KeyEvent_MouseWheel:
      KeyEventFuncs(value > 0 ? KeyEvent_WheelForward : KeyEvent_WheelBack, p, value);
      break;
    case KeyEvent_WheelBack:
      // The step d carries the sign of value: -120 gives -0.24, so zoom 1.48 drops to 1.24, while
      // a step that would end below 1 is refused whole, not cut to 1.
      if (zoom_level_ > kZoomFloor && zoom_level_ + d >= 1.0) zoom_level_ += d;
      break;
    case KeyEvent_WheelForward:
      // A host can send a negative delta here; a zoom at or below the floor is refused.
      if (zoom_level_ + d > kZoomFloor) zoom_level_ += d;
      break;
    default:
      break;
  }
}

void GlMouse::CheckInRect() {
  const double z = zoom_level_;
  if (!(z > 0.0)) return;  // a zoom set to zero through the setter would clamp to infinities
  // W * half / half / 2: no number while DrawWidthHalf is 0, so no horizontal clamp then.
  if (draw_width_half_ != 0) {
    const double hx =
        static_cast<double>(gl_window_width_) * draw_width_half_ / draw_width_half_ * 0.5;
    const double ex = hx / z;
    // For a width of 800 at zoom 2, hx is 400 and ex 200, so the pan stays within -200..200; at
    // zoom 1 it is held at 0.
    if (pos_move_.x > hx - ex) pos_move_.x = hx - ex;
    if (pos_move_.x < ex - hx) pos_move_.x = ex - hx;
  }
  const double hy = gl_window_height_ * 0.5;
  const double ey = hy / z;
  if (pos_move_.y > hy - ey) pos_move_.y = hy - ey;
  if (pos_move_.y < ey - hy) pos_move_.y = ey - hy;
}

void GlMouse::Clear() {
  zoom_level_ = 1.0;
  pos_move_ = DPoint();
  pos_pre_move_ = DPoint();
  pos_current_.x = 0.0;
}

namespace {

int64_t WallClockTicks() {
  using namespace std::chrono;
  // Ticks are 100 ns long, which is why elapsed times are divided by 1e7 to get seconds.
  return duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(
             system_clock::now().time_since_epoch())
      .count();
}

std::atomic<GlAnimator::Clock> g_clock{&WallClockTicks};

}  // namespace

// A null clock restores the wall clock.
void GlAnimator::SetClock(Clock clock) { g_clock.store(clock ? clock : &WallClockTicks); }

int64_t GlAnimator::Now() { return g_clock.load()(); }

GlAnimator::GlAnimator() : start_time_(0), interval_(0.0), ended_(false) {}

GlAnimator::GlAnimator(float interval) : start_time_(0), interval_(interval), ended_(false) {}

// Without force a running animation keeps its start time, so repeated calls do not restart it;
// only one marked by EndAnimation begins again.
void GlAnimator::StartAnimation(bool force) {
  if (force) {
    start_time_ = Now();
  } else if (ended_) {
    start_time_ = Now();
    ended_ = false;
  }
}

void GlAnimator::EndAnimation() { ended_ = true; }

double GlAnimator::GetTransPos(TransType type) const {
  const double e = static_cast<double>(Now() - start_time_) / 1e7;
  // The resting value once the interval has passed: the log-in curve stays at 1, the others at 0.
  double result = (type == Trans_LogIn) ? 1.0 : 0.0;
  // A zero interval is always past; a clock that stepped back reads as the start.
  if (interval_ > 0.0 && e <= interval_) {
    const double t = std::max(0.0, e / interval_);
    switch (type) {
      case Trans_Pulse:
        // Rises to 1 at t = 0.4, holds until 0.6, then falls back to 0 at t = 1.
        result = t <= 0.4 ? 2.5 * t : (t >= 0.6 ? 1.0 - 2.5 * (t - 0.6) : 1.0);
        break;
      case Trans_LogIn:
        // At t = 0 the logarithm is minus infinity, which the final clamp turns into 0; the value
        // leaves 0 only after t = 0.1.
        result = 1.0 + std::log10(t);
        break;
      case Trans_LogOut:
        result = -std::log10(t);
        break;
      default:
        result = 0.0;
        break;
    }
  }
  if (std::isnan(result)) return 0.0;
  return std::clamp(result, 0.0, 1.0);
}

// Called repeatedly, this loops the animation: with interval 2 and pause 1, the start time moves
// to now once 3 seconds have passed.
void GlAnimator::SetInterval(double pause) {
  const double e = static_cast<double>(Now() - start_time_) / 1e7;
  if (e >= interval_ + pause) start_time_ = Now();
}
