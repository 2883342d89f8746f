// Pointer, pan and wheel-zoom state of a view, and timed transitions. Both libraries are built
// from this one header and the viewer reads and writes GlMouse members directly, so the member
// order below is part of the interface between them.
#pragma once

#include <cstdint>

#include "gx_export.h"
#include "gx_key_event.h"

struct GX_API DPoint {
  double x;
  double y;
  DPoint() : x(0.0), y(0.0) {}
  DPoint(int px, int py) : x(static_cast<double>(px)), y(static_cast<double>(py)) {}
  DPoint(const DPoint&) = default;
  DPoint& operator=(const DPoint&) = default;
};

enum MouseMode : int {
  MouseMode_Normal = 1,
  MouseMode_Pan = 2,
};

class GX_API GlMouse {
 public:
  // Wheel steps never take the zoom to or below this.
  static constexpr double kZoomFloor = 0.001;

  GlMouse();
  ~GlMouse() {}
  GlMouse(const GlMouse&) = default;
  GlMouse& operator=(const GlMouse&) = default;

  void KeyEventFuncs(KeyEvent event, DPoint p, short value);
  void CheckInRect();
  void Clear();

  bool GetIsLeftDown() const { return is_left_down_; }
  void SetIsLeftDown(bool v) { is_left_down_ = v; }
  DPoint GetPosCurrent() const { return pos_current_; }
  void SetPosCurrent(DPoint v) { pos_current_ = v; }
  DPoint GetPosMove() const { return pos_move_; }
  void SetPosMove(DPoint v) { pos_move_ = v; }
  double GetZoomLevel() const { return zoom_level_; }
  void SetZoomLevel(double v) { zoom_level_ = v; }
  MouseMode GetMouseMode() const { return mouse_mode_; }
  void SetMouseMode(MouseMode v) { mouse_mode_ = v; }
  DPoint GetPosCurrentMove() const { return pos_current_move_; }
  void SetPosCurrentMove(DPoint v) { pos_current_move_ = v; }
  DPoint GetPosPre() const { return pos_pre_; }
  void SetPosPre(DPoint v) { pos_pre_ = v; }
  DPoint GetPosPreMove() const { return pos_pre_move_; }
  void SetPosPreMove(DPoint v) { pos_pre_move_ = v; }
  bool GetIsUiClick() const { return is_ui_click_; }
  void SetIsUiClick(bool v) { is_ui_click_ = v; }
  bool GetIsLeftUp() const { return is_left_up_; }
  void SetIsLeftUp(bool v) { is_left_up_ = v; }
  bool GetIsRightDown() const { return is_right_down_; }
  void SetIsRightDown(bool v) { is_right_down_ = v; }
  bool GetIsRightUp() const { return is_right_up_; }
  void SetIsRightUp(bool v) { is_right_up_ = v; }
  int GetGlWindowWidth() const { return gl_window_width_; }
  void SetGlWindowWidth(int v) { gl_window_width_ = v; }
  int GetGlWindowHeight() const { return gl_window_height_; }
  void SetGlWindowHeight(int v) { gl_window_height_ = v; }
  int GetDrawWidthHalf() const { return draw_width_half_; }
  void SetDrawWidthHalf(int v) { draw_width_half_ = v; }
  int GetDrawHeightHalf() const { return draw_height_half_; }
  void SetDrawHeightHalf(int v) { draw_height_half_ = v; }

  // Members in interface order.
  bool is_left_down_;
  DPoint pos_current_;
  DPoint pos_move_;
  double zoom_level_;
  MouseMode mouse_mode_;
  DPoint pos_current_move_;
  DPoint pos_pre_;
  DPoint pos_pre_move_;
  bool is_ui_click_;
  bool is_left_up_;
  bool is_right_down_;
  bool is_right_up_;
  int gl_window_width_;
  int gl_window_height_;
  int draw_width_half_;
  int draw_height_half_;
};

class GX_API GlAnimator {
 public:
  enum TransType : int {
    Trans_None = 0,
    Trans_Pulse = 1,
    Trans_LogIn = 2,
    Trans_LogOut = 3,
  };

  // Current time in 100-nanosecond ticks; tests install a fake clock, null restores the wall clock.
  using Clock = int64_t (*)();
  static void SetClock(Clock clock);
  static int64_t Now();

  GlAnimator();
  explicit GlAnimator(float interval);
  GlAnimator(const GlAnimator&) = default;
  GlAnimator& operator=(const GlAnimator&) = default;
  ~GlAnimator() {}

  void StartAnimation(bool force);
  void EndAnimation();
  double GetTransPos(TransType type) const;
  void SetInterval(double pause);
  static double GetColor(double t, double a, double b) { return a + (b - a) * t; }

  // Members in interface order.
  int64_t start_time_;
  double interval_;
  bool ended_;
};
