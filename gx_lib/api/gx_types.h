// Small value types of the toolkit's interfaces.
#pragma once

// A colour on a 0 to 255 scale per component; GL calls divide by 255.
struct Color {
  float r;
  float g;
  float b;
  float a;
  Color() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
  Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
};

// A window size in pixels.
struct Size2D {
  double width;
  double height;
};

// How a screen maps its design size onto its window.
enum AutoScaleMode : int {
  AutoScale_Stretch = 0,
  AutoScale_FitWidth = 1,
  AutoScale_FitHeight = 2,
  AutoScale_None = 3,
};
