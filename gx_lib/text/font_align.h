// Text alignment bits, shared by the glyph atlas and the fonts: one horizontal and one vertical
// bit or-ed together.
#pragma once

enum FONTAlign : int {
  ALIGN_LEFT = 1,
  ALIGN_CENTER = 2,
  ALIGN_RIGHT = 4,
  ALIGN_TOP = 8,
  ALIGN_MIDDLE = 16,
  ALIGN_BOTTOM = 32,
  ALIGN_BASELINE = 64,
};
enum AlignX : int {
  AlignX_Left = ALIGN_LEFT,
  AlignX_Center = ALIGN_CENTER,
  AlignX_Right = ALIGN_RIGHT,
};
enum AlignY : int {
  AlignY_Top = ALIGN_TOP,
  AlignY_Middle = ALIGN_MIDDLE,
  AlignY_Bottom = ALIGN_BOTTOM,
  AlignY_Baseline = ALIGN_BASELINE,
};
