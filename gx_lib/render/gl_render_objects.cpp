// The screen's list of image objects: placement after resizes, clicks and hover.
#include <cmath>

#include "design_units.h"
#include "gl_object.h"
#include "gl_render.h"

namespace {

bool Hits(const GlObject& o, int px, int yb) {
  const float fx = static_cast<float>(px);
  const float fy = static_cast<float>(yb);
  return static_cast<float>(o.x) <= fx && fx <= static_cast<float>(o.x) + o.drawWidth &&
         static_cast<float>(o.y) - o.drawHeight <= fy && fy <= static_cast<float>(o.y);
}

// GL coordinates of an object placed from the top-left corner of a screen of that height.
void Place(GlObject& o, int screenHeight) {
  o.x = o.left;
  o.y = ToWholeUnits(static_cast<double>(screenHeight) - o.top);
}

}  // namespace

void GlRender::GlAddOjbect(GlObject* object) {
  if (!object) return;
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  objects_.push_back(object);
}

void GlRender::UpdateObjectPos() {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  for (GlObject* o : objects_) Place(*o, gl_window_height_);
}

void GlRender::CheckObject() {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  const DPoint press = mouse_.GetPosPre();
  const int px = ToWholeUnits(press.x);
  const int yb = ToWholeUnits(static_cast<double>(gl_window_height_) - ToWholeUnits(press.y));
  // By index, over the objects listed when the click came: a callback may add objects.
  const size_t listed = objects_.size();
  for (size_t i = 0; i < listed; ++i) {
    GlObject* o = objects_[i];
    Place(*o, gl_window_height_);
    if (o->disabled || !Hits(*o, px, yb)) continue;
    for (GlObject* other : objects_)
      if (other != o && other->group == o->group) other->checked = false;
    o->checked = !o->checked;
    if (o->checked) mouse_.SetIsLeftDown(false);
    if (o->callback && (o->callAlways || o->checked)) o->callback();
  }
}

void GlRender::CheckMoveObject() {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  const DPoint move = mouse_.GetPosCurrentMove();
  const int px = ToWholeUnits(move.x);
  const int yb = ToWholeUnits(static_cast<double>(gl_window_height_) - ToWholeUnits(move.y));
  const bool buttonUp = !mouse_.GetIsLeftDown();
  for (GlObject* o : objects_) {
    Place(*o, gl_window_height_);
    if (Hits(*o, px, yb)) {
      if (buttonUp)
        for (GlObject* other : objects_)
          if (other->group == o->group) other->hover = false;
      o->hover = true;
    } else if (buttonUp) {
      o->hover = false;
    }
  }
}
