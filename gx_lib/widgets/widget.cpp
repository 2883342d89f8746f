#include "widget.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>

#include "gl_render.h"
#include "textured_quad.h"

namespace {

std::atomic<unsigned long long> next_serial{1};

}  // namespace

Widget::Widget()
    : size(0, 0),
      basePosition(0, 0),
      baseSize(0, 0),
      position(0, 0),
      fixedSize(0, 0),
      visible(true),
      parent(nullptr),
      textColor(255.0f, 255.0f, 255.0f, 255.0f),
      borderColor(0.0f, 0.0f, 0.0f, 0.0f),
      enabled(true),
      focused(false),
      mouseFocus(false),
      pushed(false),
      textFontSize(15),
      iconFontSize(15),  // the caption size's default, for icons drawn before a size is given
      cursor(0),
      rawImageSize(0, 0),
      rawImages{nullptr, nullptr, nullptr, nullptr},
      image(nullptr),
      overImage(nullptr),
      pushedImage(nullptr),
      serial_(next_serial.fetch_add(1, std::memory_order_relaxed)) {}

Widget::Widget(Widget* parentWidget) : Widget() {
  if (parentWidget) {
    parentWidget->children.push_back(this);
    parent = parentWidget;
  }
}

Widget::~Widget() {}

bool Widget::childHit(const Widget* c, const glm::ivec2& p) const {
  return c->contains(p - position);
}

template <typename Offer>
bool Widget::offerTopmostFirst(const Offer& offer) {
  struct Listed {
    Widget* widget;
    unsigned long long serial;
  };
  std::vector<Listed> listed;
  listed.reserve(children.size());
  for (Widget* c : children) listed.push_back({c, c->serial_});
  for (size_t i = listed.size(); i-- > 0;) {
    Widget* const child = listed[i].widget;
    // Found by address first and only then read: a removed child may be freed already, and a
    // new one may have taken its address.
    const bool still = (i < children.size() && children[i] == child) ||
                       std::find(children.begin(), children.end(), child) != children.end();
    if (still && child->serial_ == listed[i].serial && offer(child)) return true;
  }
  return false;
}

void Widget::Draw(double scale) {
  if (children.empty()) return;
  glPushMatrix();
  glTranslated(position.x, -position.y, 1.0);
  for (size_t i = 0; i < children.size(); ++i) {
    Widget* child = children[i];
    if (!child->visible) continue;
    glPushMatrix();
    child->Draw(scale);
    glPopMatrix();
  }
  glPopMatrix();
}

void Widget::performLayout() {
  if (layout) {
    layout->performLayout(this);
    return;
  }
  for (Widget* child : children) {
    const glm::ivec2 preferred = child->layout ? child->layout->preferredSize(child) : child->size;
    child->size = glm::ivec2(child->fixedSize.x != 0 ? child->fixedSize.x : preferred.x,
                             child->fixedSize.y != 0 ? child->fixedSize.y : preferred.y);
    child->performLayout();
  }
}

bool Widget::focusEvent(bool isFocused) {
  focused = isFocused;
  return false;
}

bool Widget::mouseMotionEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                              int modifiers) {
  return offerTopmostFirst([&](Widget* child) {
    if (!child->visible) return false;
    const bool inside = childHit(child, p);
    const bool wasInside = childHit(child, p - rel);
    if (inside != wasInside) child->mouseFocus = inside;
    return (inside || wasInside) && child->mouseMotionEvent(p - position, rel, button, modifiers);
  });
}

bool Widget::mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) {
  const bool handled = offerTopmostFirst([&](Widget* child) {
    return child->visible && childHit(child, p) &&
           child->mouseButtonEvent(p - position, button, down, modifiers);
  });
  if (button == 0 && down && !focused) {
    // Only a screen can hold a focus; a tree not attached to one has nobody to ask.
    if (auto* screen = dynamic_cast<GlRender*>(root())) screen->updateFocus(this);
  }
  return handled;
}

bool Widget::mouseDragEvent(const glm::ivec2&, const glm::ivec2&, int, int) { return false; }

bool Widget::keyboardCharacterEvent(unsigned int) { return false; }

bool Widget::keyboardEvent(int, int, int, int) { return false; }

bool Widget::dispatchScroll(const glm::ivec2& p, const glm::vec2& rel) {
  return offerTopmostFirst([&](Widget* child) {
    return child->visible && childHit(child, p) && child->dispatchScroll(p - position, rel);
  });
}

glm::ivec2 Widget::screenPosition() const {
  return parent ? position + parent->screenPosition() : position;
}

bool Widget::contains(const glm::ivec2& p) const {
  const glm::ivec2 d = p - position;
  return d.x >= 0 && d.y >= 0 && d.x <= size.x && d.y <= size.y;
}

Widget* Widget::widgetAt(const glm::ivec2& p) {
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Widget* child = *it;
    if (child->visible && child->contains(p - position)) return child->widgetAt(p - position);
  }
  return contains(p) ? this : nullptr;
}

Widget* Widget::root() {
  Widget* w = this;
  while (w->parent) w = w->parent;
  return w;
}

void Widget::drawRawImageRect(float x, float y, const unsigned char* pixels, int w, int h) {
  // Nothing fills raw images yet; an empty one would only draw an incomplete texture.
  if (!pixels || rawImageSize.x <= 0 || rawImageSize.y <= 0) return;
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, rawImageSize.x, rawImageSize.y, 0, GL_BGRA_EXT,
               GL_UNSIGNED_BYTE, pixels);
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  DrawTexturedQuad(x, y - fh, x + fw, y);
}

void Widget::drawRawImageFit(float x, float y, const unsigned char* pixels) {
  drawRawImageRect(x, y, pixels, size.x, size.y);
}
