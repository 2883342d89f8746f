// Base of every element of a screen's widget tree, of the screen itself, of fonts and of images.
// Positions and sizes are design pixels, a position relative to the parent's top-left corner with
// y downwards; drawing puts a widget at (x, -y) in its parent's GL frame. The virtual operations
// keep this slot order in every class.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "gx_export.h"
#include "gx_types.h"
#include "layout.h"
#include "object.h"

class gxImage;

class GX_API Widget : public Object {
 public:
  Widget();
  explicit Widget(Widget* parent);
  ~Widget() override;

  virtual void Draw(double scale);
  virtual void performLayout();
  virtual bool focusEvent(bool focused);
  virtual bool mouseMotionEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                                int modifiers);
  virtual bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers);
  virtual bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                              int modifiers);
  virtual bool keyboardCharacterEvent(unsigned int codepoint);
  virtual bool keyboardEvent(int key, int scancode, int action, int modifiers);
  virtual bool dispatchScroll(const glm::ivec2& p, const glm::vec2& rel);

  glm::ivec2 screenPosition() const;
  // p in the parent's frame; the right and bottom edges are inside.
  bool contains(const glm::ivec2& p) const;
  // Deepest visible widget under p (in the parent's frame), topmost among siblings, or null.
  Widget* widgetAt(const glm::ivec2& p);
  // The widget at the top of this one's parent chain.
  Widget* root();

  // Draw a raw BGRA image (rawImageSize pixels, bottom row first) into a rectangle whose
  // top-left corner is (x, y) in GL units. Render thread, context current.
  void drawRawImageRect(float x, float y, const unsigned char* pixels, int w, int h);
  void drawRawImageFit(float x, float y, const unsigned char* pixels);

  glm::ivec2 size;
  std::vector<Widget*> children;  // drawing order, last on top; not owned
  glm::ivec2 basePosition;
  glm::ivec2 baseSize;
  glm::ivec2 position;
  glm::ivec2 fixedSize;
  bool visible;
  Widget* parent;
  ref<Layout> layout;
  Color textColor;
  Color borderColor;
  bool enabled;
  bool focused;
  bool mouseFocus;
  bool pushed;
  int textFontSize;
  int iconFontSize;
  int cursor;
  glm::ivec2 rawImageSize;
  const unsigned char* rawImages[4];
  gxImage* image;
  gxImage* overImage;
  gxImage* pushedImage;

 private:
  // True when child c (of this widget at its position) lies under p, p in this widget's
  // parent's frame.
  bool childHit(const Widget* c, const glm::ivec2& p) const;
  // Offers an event to the children listed when it came, topmost first, until offer returns
  // true. A handler may add or remove children meanwhile (a combo box refilling its list): a
  // child removed since is skipped, and one added since is not offered.
  template <typename Offer>
  bool offerTopmostFirst(const Offer& offer);

  unsigned long long serial_;  // unique per widget made, so a reused address is told apart
};
