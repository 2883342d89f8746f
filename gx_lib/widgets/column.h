// One column of a list view: its heading and how its width is found. A plain value that hosts
// build and hand to the list by copy.
#pragma once

#include <string>
#include <utility>

#include "gx_export.h"

class GX_API Column {
 public:
  // kind: 0 a fixed width in pixels, 1 a share of the list's width, 2 what the others leave.
  Column() : kind(0), width(0), share(0.0) {}
  Column(std::string name, int kind, int width, double share)
      : name(std::move(name)), kind(kind), width(width), share(share) {}

  static Column Fixed(const std::string& name, int width) { return Column(name, 0, width, 0.0); }
  static Column Percentage(const std::string& name, double share) {
    return Column(name, 1, 0, share);
  }
  static Column Stretch(const std::string& name) { return Column(name, 2, 0, 0.0); }

  std::string name;
  int kind;
  int width;     // pixels for kind 0, else 0
  double share;  // for kind 1, else 0
};
