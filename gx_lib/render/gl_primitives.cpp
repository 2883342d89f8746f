// The static drawing primitives of GlRender, for whatever projection and modelview are current.
#include <GL/glew.h>

#include <cmath>

#include "gl_render.h"

namespace {

// Corner centres and radius of a rounded rectangle, then its 360 vertices (four 90-degree arcs).
template <typename Vertex>
void RoundedOutline(double x, double y, double hw, double hh, double r, Vertex vertex) {
  // Offsets from the rectangle's centre to the arc centres, cut to whole units. For w = 101 and r
  // = 5, hw - r = 45.5 becomes 45, so the outline runs from x + 0.5 to x + 100.5.
  const double a1 = std::trunc(hw - r);
  const double a2 = std::trunc(r - hw);
  const double b1 = std::trunc(hh - r);
  const double b2 = std::trunc(r - hh);
  for (int deg = 0; deg < 360; ++deg) {
    const double t = deg * 3.141592 / 180.0;
    double cx;
    double cy;
    // The arcs go round from the corner at larger x and y. No vertices are needed for the straight
    // sides: the line from one arc's last point to the next arc's first forms them.
    if (deg < 90) {
      cx = x + hw + a1;
      cy = y - hh + b1;
    } else if (deg < 180) {
      cx = x + hw + a2;
      cy = y - hh + b1;
    } else if (deg < 270) {
      cx = x + hw + a2;
      cy = y - hh + b2;
    } else {
      cx = x + hw + a1;
      cy = y - hh + b2;
    }
    vertex(cx + r * std::cos(t), cy + r * std::sin(t));
  }
}

// Limits the radius to half the shorter side, so opposite arcs cannot cross: w = 40, h = 10, r = 8
// gives 5.
double ClampRadius(double r, double w, double h) {
  if (r > w / 2) r = w / 2;
  if (r > h / 2) r = h / 2;
  return r;
}

// (x, y) is the corner with the largest y; the shape extends to y - h.
void RectangleVertices(GLenum mode, float x, float y, float w, float h) {
  glBegin(mode);
  glVertex2f(x, y);
  glVertex2f(x, y - h);
  glVertex2f(x + w, y - h);
  glVertex2f(x + w, y);
  glEnd();
}

// Callers disable GL_LINE_SMOOTH again after drawing. Smoothing works through alpha, so it shows
// only with blending on.
void BeginSmooth() {
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}

}  // namespace

void GlRender::DrawRectangle(float x, float y, float w, float h) {
  RectangleVertices(GL_LINE_LOOP, x, y, w, h);
}

void GlRender::DrawFilledRectangle(float x, float y, float w, float h) {
  RectangleVertices(GL_POLYGON, x, y, w, h);
}

void GlRender::DrawCircle(float x, float y) {
  glPushMatrix();
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // The centre is transformed by hand and the matrix then reset, so the circle follows the
  // modelview's position but keeps a radius of 3 whatever its scale. The modelview must be the
  // current matrix mode, as the push, reset and pop act on that one.
  const float cx = m[0] * x + m[4] * y + m[12];
  const float cy = m[1] * x + m[5] * y + m[13];
  glLoadIdentity();
  glLineWidth(0.1f);
  glBegin(GL_LINE_LOOP);
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 72; ++i) {
    // Steps of 5 degrees: i = 71 ends at 355, and the loop closes the gap.
    const double a = i * 10 * pi / 360;
    glVertex2f(cx - static_cast<float>(3 * std::cos(a)), cy + static_cast<float>(3 * std::sin(a)));
  }
  glEnd();
  glPopMatrix();
}

void GlRender::DrawRoundedRectangle(float x, float y, float w, float h, float r) {
  const double rr = ClampRadius(r, w, h);
  BeginSmooth();
  glBegin(GL_LINE_LOOP);
  RoundedOutline(x, y, w / 2.0, h / 2.0, rr, [](double vx, double vy) { glVertex2d(vx, vy); });
  glEnd();
  glDisable(GL_LINE_SMOOTH);
}

void GlRender::DrawRoundedRectangleFill(float x, float y, float w, float h, float r) {
  const double rr = ClampRadius(r, w, h);
  // GL_POLYGON needs a convex outline, which the clamped radius preserves.
  glBegin(GL_POLYGON);
  RoundedOutline(x, y, w / 2.0, h / 2.0, rr, [](double vx, double vy) { glVertex2d(vx, vy); });
  glEnd();
}

void GlRender::DrawEllipse(int x, int y, int w, int h, int r, bool fill) {
  // The bounds are compared exactly and assigned as integer halves.
  if (r > w / 2.0) r = w / 2;
  // With h = 7, a radius of 5 becomes 3, and a radius of 3 stays.
  if (r > h / 2.0) r = h / 2;
  BeginSmooth();
  glBegin(fill ? GL_POLYGON : GL_LINE_LOOP);
  RoundedOutline(x, y, w / 2.0, h / 2.0, r, [](double vx, double vy) {
    glVertex2f(static_cast<float>(vx), static_cast<float>(vy));
  });
  glEnd();
  glDisable(GL_LINE_SMOOTH);
}
