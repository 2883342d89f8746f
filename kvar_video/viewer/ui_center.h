// The centre panel: the widget side of the video wall. UI_Center builds, on the viewer's screen,
// the grid window with 128 view cells (bordered frame, hover bar with the view number and a
// close button, full-cell select button, title label), the big title and the single-view
// window, and lays the cells out in columns x rows. Control_Center fits it to the GL window.
//
// Threads: Create runs once on the render thread in the viewer's init hook; Layout runs there
// every frame and from Control_Center::OnResize; SetBGText, OnResize and the grid setters run
// on host or window threads. All of them hold the screen's UI lock, which serialises them with
// the render thread's frames. The wrappers do not own their widgets: the screen's device does.
#pragma once

#include <array>
#include <string>

#include "gx_wrappers.h"

class RenderMain;
class Resource_Main;

class UI_Center {
 public:
  static constexpr int kCells = 128;

  UI_Center(RenderMain* owner, Resource_Main* resources);
  void Create();
  void SetBGText(std::string text);
  // Needs 1 <= columns, 1 <= rows and columns x rows <= 128; any other grid lays out no cell.
  void Layout();

  RenderMain* owner;
  Resource_Main* resources;
  SWindow gridWindow;
  SLabel titleLabel;
  std::array<SWindow, kCells> cellFrames;
  std::array<SWindow, kCells> cellOverlays;
  std::array<STextBox, kCells> cellNumberBoxes;
  std::array<SButton, kCells> cellCloseButtons;
  std::array<SButton, kCells> cellSelectButtons;
  std::array<SLabel, kCells> cellTitleLabels;
  SWindow singleViewWindow;
  int columns = 2;
  int rows = 2;
};

class Control_Center : public SOpenGl_Interface {
 public:
  explicit Control_Center(UI_Center* ui) : ui(ui) {}
  ~Control_Center() override {}
  void SetOwner(SOpenGl* owner) override;
  // Fits the grid window and the single-view window to the owner's window, then lays out.
  void OnResize();

  UI_Center* ui;
  RenderMain* owner = nullptr;
};
