/*
 * Sends a rectangle to OpenGL as four immediate-mode corners, negating y because widgets count it
 * downwards and GL upwards.
 */
#include "widget_draw.h"

#include <GL/glew.h>

namespace widget_draw {

void Quad(unsigned int mode, const Color& color, int x, int y, int w, int h) {
  glColor4f(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
  glBegin(mode);
  glVertex2i(x, -y);
  glVertex2i(x + w, -y);
  glVertex2i(x + w, -(y + h));
  glVertex2i(x, -(y + h));
  glEnd();
}

}  // namespace widget_draw
