/*
 * Builds the widgets of the video wall and computes where each one sits. Create makes the widget
 * tree once, with placeholder sizes for the cells; Layout then derives all cell geometry from the
 * grid window's size and the columns and rows, so it can be repeated at will. OnResize feeds the
 * window's size into the grid and runs Layout again. The renderer draws its pictures into the
 * rectangles that Layout leaves in the cell frames.
 */
#include "ui_center.h"

#include <algorithm>
#include <cstdint>

#include "render_main.h"
#include "resource_main.h"

namespace {

constexpr const char* kDefaultTitle = "TALVORN";
// Design sizes of the title labels: their text scales from these.
constexpr int kTitleWidth = 419;
constexpr int kTitleHeight = 67;
constexpr int kOverlayHeight = 25;
constexpr int kCloseButtonSize = 23;

// Sets the base values along with the current ones, because Layout scales the titles from
// baseSize.
void SetBounds(Widget* w, glm::ivec2 position, glm::ivec2 size) {
  w->position = position;
  w->size = size;
  w->basePosition = position;
  w->baseSize = size;
}

}  // namespace

UI_Center::UI_Center(RenderMain* owner, Resource_Main* resources)
    : owner(owner), resources(resources) {}

// The grid must exist before the cells, and each frame before its children, since each is passed
// as a parent. The fonts and images must be loaded by then.
void UI_Center::Create() {
  gxUi* screen = owner->GetDC();
  gridWindow.Create(screen, 1920, 938, 0, 94);
  titleLabel.Create(screen, kTitleWidth, kTitleHeight, 0, 0, kDefaultTitle, resources->titleFont,
                    20);
  titleLabel.SetFontColor(255, 255, 255, 100);
  if (Widget* t = titleLabel.Get()) SetBounds(t, {0, 0}, {kTitleWidth, kTitleHeight});

  const SImage* images = resources->images.data();
  for (int i = 0; i < kCells; ++i) {
    cellFrames[i].Create(gridWindow.Get(), 1, 1, 0, 0);
    cellFrames[i].SetBorder(158, 158, 158, 255);
    cellFrames[i].SetVisible(true);

    cellOverlays[i].Create(cellFrames[i].Get(), 1, 1, 3, 3);
    cellOverlays[i].SetVisible(false);
    cellNumberBoxes[i].Create(cellOverlays[i].Get(), 123, 23, 0, 1, std::to_string(i + 1),
                              resources->uiFont, 20);
    cellCloseButtons[i].Create(cellOverlays[i].Get(), kCloseButtonSize, kCloseButtonSize, 0, 1, "X",
                               resources->uiFont, 20);
    if (Widget* b = cellCloseButtons[i].Get()) b->baseSize = {kCloseButtonSize, kCloseButtonSize};
    cellCloseButtons[i].SetImage(images[Resource_Main::kCloseNormal],
                                 images[Resource_Main::kCloseOver],
                                 images[Resource_Main::kClosePushed]);

    cellSelectButtons[i].Create(cellFrames[i].Get(), 10, 10, 0, 0, "1", resources->uiFont, 0);
    // selectedView counts from 1, so cell 0 selects view 1.
    RenderMain* viewer = owner;
    // Runs on the thread that delivers the click, under the screen's UI lock.
    cellSelectButtons[i].SetCallBack([viewer, i] { viewer->selectedView = i + 1; });

    cellTitleLabels[i].Create(cellFrames[i].Get(), kTitleWidth, kTitleHeight, 0, 0, kDefaultTitle,
                              resources->titleFont, 60);
    cellTitleLabels[i].SetFontColor(255, 255, 255, 100);
    if (Widget* t = cellTitleLabels[i].Get()) t->baseSize = {kTitleWidth, kTitleHeight};
  }
  singleViewWindow.Create(screen, 1920, 938, 0, 94);
}

void UI_Center::SetBGText(std::string text) {
  const auto lock = owner->LockUi();
  titleLabel.SetCaption(text);
  for (SLabel& label : cellTitleLabels) label.SetCaption(text);
}

void UI_Center::Layout() {
  Widget* grid = gridWindow.Get();
  if (!grid) return;
  const auto lock = owner->LockUi();
  // Multiplied in 64 bits, so that huge host values cannot overflow and pass for a valid grid.
  const int64_t cells = static_cast<int64_t>(columns) * rows;
  const bool valid = columns >= 1 && rows >= 1 && cells <= kCells;
  const int shown = valid ? static_cast<int>(cells) : 0;
  // Whole-pixel division: a grid 1918 wide in 3 columns gives cells of 639, and one pixel stays
  // free at the right. An invalid grid never reaches the division, so zero columns do no harm.
  const double cellW = valid ? std::max(0, grid->size.x / columns) : 0;
  const double cellH = valid ? std::max(0, grid->size.y / rows) : 0;
  const glm::ivec2 cellSize(static_cast<int>(cellW), static_cast<int>(cellH));

  for (int i = 0; i < shown; ++i) {
    // Cells fill row by row: with 4 columns, cell 5 lands in row 1, column 1.
    const int row = i / columns;
    const int column = i % columns;
    Widget* frame = cellFrames[i].Get();
    if (!frame) continue;
    SetBounds(frame, {static_cast<int>(column * cellW), static_cast<int>(row * cellH)}, cellSize);
    frame->visible = true;

    if (Widget* overlay = cellOverlays[i].Get()) {
      // Leaves 3 pixels on either side, matching the offset of 3 given in Create.
      overlay->size = {cellSize.x - 6, kOverlayHeight};
      overlay->baseSize = overlay->size;
      cellOverlays[i].SetBackgroundColor(56, 56, 56, 100);
    }
    if (Widget* close = cellCloseButtons[i].Get()) {
      close->position = {cellSize.x - close->baseSize.x - 8, 1};
    }
    if (Widget* select = cellSelectButtons[i].Get()) {
      select->position = {0, 0};
      select->size = cellSize;
    }
    if (Widget* title = cellTitleLabels[i].Get()) {
      // The title spans the middle half of the cell's width, centred, as tall as its font.
      const double s = title->baseSize.x > 0
                           ? static_cast<double>(frame->baseSize.x) / title->baseSize.x * 0.5
                           : 0.0;
      // For a cell of 960 x 469, s is about 1.146, so the title is about 480 x 76 at (240, 196),
      // with font size 76.
      const double tw = kTitleWidth * s;
      const double th = kTitleHeight * s;
      title->size = {static_cast<int>(tw), static_cast<int>(th)};
      title->position = {static_cast<int>((cellW - tw) * 0.5),
                         static_cast<int>((cellH - th) * 0.5)};
      title->textFontSize = static_cast<int>(std::min(th, tw));
    }
  }
  if (Widget* big = titleLabel.Get()) {
    // Only the font is set here; the renderer places and sizes this title when it shows it.
    const double t = static_cast<double>(grid->size.x) / kTitleWidth * 0.5;
    big->textFontSize = static_cast<int>(std::min(kTitleHeight * t, kTitleWidth * t));
  }
  for (int i = shown; i < kCells; ++i) {
    Widget* frame = cellFrames[i].Get();
    if (!frame) continue;
    // Cells outside the grid also lose their size, so nothing keeps an old rectangle after the
    // grid shrinks.
    SetBounds(frame, {0, 0}, {0, 0});
    frame->visible = false;
  }
}

// An owner of another type becomes null, and OnResize then does nothing.
void Control_Center::SetOwner(SOpenGl* owner) { this->owner = dynamic_cast<RenderMain*>(owner); }

void Control_Center::OnResize() {
  if (!owner || !ui) return;
  // Layout takes this lock again on the same thread, so LockUi must allow nesting.
  const auto lock = owner->LockUi();
  const Size2D window = owner->GetWindowSize();
  // A window narrower than the frame's border leaves an empty panel, never a negative size.
  const int width = std::max(0, static_cast<int>(window.width - 2));
  const int height = std::max(0, static_cast<int>(window.height - 2));
  if (Widget* grid = ui->gridWindow.Get()) {
    grid->size = {width, height};
    // The renderer copies fixedSize back into size every frame; without this line the new size
    // would be lost at the next draw.
    grid->fixedSize = grid->size;
    grid->position = {1, 0};
  }
  ui->Layout();
  if (Widget* single = ui->singleViewWindow.Get()) {
    single->size = {width, std::max(0, static_cast<int>(window.height))};
    single->position = {1, 0};
  }
}
