// A textured image object that behaves like an image button once added to a screen's object
// list: it follows the pointer (hover) and toggles on clicks, with radio groups and a callback.
#pragma once

#include <functional>
#include <vector>

#include "gx_export.h"

class GX_API GlObject {
 public:
  GlObject();
  GlObject(float drawWidth, float drawHeight, int top, int left, bool checked, int group);
  GlObject(const GlObject&) = default;
  GlObject& operator=(const GlObject&) = default;
  virtual ~GlObject();

  void setCallback(const std::function<void()>& cb);

  // Render thread, context current. The centred draws take a texture name: >= 0 uploads once
  // into it, -1 uploads into texture 0 at every call, other negative values upload nothing.
  void DrawTextureImageTop(float x, float y, bool bgr);
  void DrawTextureImageCenter(float x, float y, bool bgr, int texture);
  void DrawTextureImageCenterInterPlation(float x, float y, bool bgr, int texture);
  // The same operation under its second exported name.
  void DrawTextureImageCenterIP(float x, float y, bool bgr, int texture);
  void DrawTextureImage2DNoScale(float x, float y, bool bgr);
  void DrawTextureImage2DNew(int y);

  std::function<void()> callback;
  bool disabled;
  bool callAlways;
  bool uploaded;
  std::vector<unsigned char> pixels;
  int imageWidth;
  int imageHeight;
  float drawWidth;
  float drawHeight;
  int top;
  int left;
  bool checked;
  bool hover;
  float x2d;
  float y2d;
  int group;
  int x;
  int y;

 private:
  void Upload(bool bgr);
  void Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
            bool nearest);
  void DrawCentered(float cx, float cy, bool bgr, int texture, bool nearest);
};
