// A list of columns and rows of cells. The list stores them and draws only its child widgets;
// its one active operation puts a vertical scroll bar beside it in its parent.
//
// Threads: built and changed under the screen's UI lock like every widget (the flat functions
// and wrappers take it); drawn on the render thread.
#pragma once

#include <memory>
#include <vector>

#include "column.h"
#include "gx_export.h"
#include "widget.h"

class gxFont;
// What a cell holds is the host's affair: rows only share pointers to cells.
class Cell;

class GX_API ListView : public Widget {
 public:
  using Row = std::vector<std::shared_ptr<Cell>>;

  explicit ListView(Widget* parent);
  ListView(Widget* parent, gxFont* font);
  ~ListView() override;

  // Presses and releases stay with the list: its children are not offered them.
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;
  // Takes the drag while enabled and does nothing with it.
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                      int modifiers) override;

  void addColumn(const Column& column);
  void addRow(const Row& row);
  void setItemFontSize(double size);
  // The height is not used: adds a 15-pixel scroll bar at the list's right edge, in the
  // parent's coordinates (so it meets the list's edge only for a list at the parent's origin).
  // Each call adds another bar; the parent and the registry own it.
  void setItemHeight(double height);

  const std::vector<Column>& columns() const { return columns_; }
  const std::vector<Row>& rows() const { return rows_; }
  gxFont* font() const { return font_; }
  double itemFontSize() const { return item_font_size_; }

 private:
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  gxFont* font_;
  double item_font_size_;
};
