// Real pointer input through the XTest extension, on the display this process uses. Xlib stays
// in the .cpp: its Window typedef would collide with the toolkit's Window class.
#pragma once

#include <memory>

class PointerInput {
 public:
  PointerInput();
  ~PointerInput();
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  bool Available() const;
  void MoveTo(int x, int y);
  void Button(unsigned button, bool down);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};
