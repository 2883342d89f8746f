// A widget that records what reaches it, for tests of hit testing, routing and focus.
#pragma once

#include <string>
#include <vector>

#include "widget.h"

struct EventLog {
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back(line); }
};

class RecordingWidget : public Widget {
 public:
  RecordingWidget(Widget* parent, std::string name, EventLog* log, glm::ivec2 pos, glm::ivec2 sz)
      : Widget(parent), name_(std::move(name)), log_(log) {
    position = pos;
    size = sz;
  }

  bool accept_buttons = false;
  bool accept_keys = false;
  // How many character events to accept before refusing (-1: all).
  int accept_chars = 0;
  std::vector<unsigned> chars;
  std::vector<int> keys;

  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override {
    Add("button", p, down ? "down" : "up");
    Widget::mouseButtonEvent(p, button, down, modifiers);
    return accept_buttons;
  }
  bool mouseMotionEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                        int modifiers) override {
    Add("motion", p, mouseFocus ? "in" : "out");
    return Widget::mouseMotionEvent(p, rel, button, modifiers);
  }
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2&, int, int) override {
    Add("drag", p, "");
    return true;
  }
  bool focusEvent(bool f) override {
    log_->Add(name_ + (f ? " focus" : " blur"));
    return Widget::focusEvent(f);
  }
  bool keyboardEvent(int key, int, int, int) override {
    keys.push_back(key);
    log_->Add(name_ + " key " + std::to_string(key));
    return accept_keys;
  }
  bool keyboardCharacterEvent(unsigned codepoint) override {
    chars.push_back(codepoint);
    log_->Add(name_ + " char " + std::to_string(codepoint));
    if (accept_chars < 0) return true;
    if (accept_chars == 0) return false;
    --accept_chars;
    return true;
  }

 private:
  void Add(const char* what, const glm::ivec2& p, const char* extra) {
    std::string line = name_ + " " + what + " " + std::to_string(p.x) + "," + std::to_string(p.y);
    if (*extra) line += std::string(" ") + extra;
    log_->Add(line);
  }

  std::string name_;
  EventLog* log_;
};
