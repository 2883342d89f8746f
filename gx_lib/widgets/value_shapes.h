// The plain shapes and raw-image quads that the sliders, the scroll bar and the progress bar
// draw. Internal to the toolkit; render thread, GL context current.
#pragma once

#include <glm/vec2.hpp>

class Widget;

namespace value_shapes {

// Four corners in order, as doubles from single-precision coordinates. mode is a GL primitive
// (GL_LINE_LOOP, GL_POLYGON).
void Quad(unsigned mode, const glm::vec2 (&corners)[4]);
// A rectangle hanging down from its top-left corner (x, y).
void RectFrom(unsigned mode, float x, float y, float w, float h);
// A rectangle of the given half sizes around centre.
void RectAround(unsigned mode, glm::vec2 centre, float halfWidth, float halfHeight);

// One raw image as a textured quad over the rectangle `corners` (texture (0,0), (1,0), (1,1),
// (0,1) in order) at texture size `texSize`: with useOwn the widget's raw image `ownIndex` as
// 3-byte BGR rows tightly packed, else `pixels` as 4-byte BGRA. No pixels or an empty size draws
// nothing.
void RawQuad(const Widget& widget, int ownIndex, const unsigned char* pixels, bool useOwn,
             glm::ivec2 texSize, const glm::vec2 (&corners)[4]);

// The raw-image bands shared by several widgets: the widget's rectangle at (x, y) inset by 7,
// a square of half-size r around (x, y), a horizontal 6-pixel band from 6 pixels inside the
// left edge to x, and a vertical 12-pixel band from y to 10 pixels below the top edge.
void BarBack(const Widget& widget, float x, float y, const unsigned char* pixels, bool useOwn,
             glm::ivec2 texSize);
void Image2(const Widget& widget, float x, float y, float r, const unsigned char* pixels,
            bool useOwn, glm::ivec2 texSize);
void HorizontalBar(const Widget& widget, float x, float y, const unsigned char* pixels, bool useOwn,
                   glm::ivec2 texSize);
void VerticalBar(const Widget& widget, float x, float y, const unsigned char* pixels, bool useOwn,
                 glm::ivec2 texSize);

}  // namespace value_shapes
