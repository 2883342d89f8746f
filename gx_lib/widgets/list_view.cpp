/*
 * Stores columns, rows and an item font size for reading back, and answers pointer events without
 * acting on them. The scroll bar it can add becomes a child of the list's parent, so the list
 * keeps no pointer to it.
 */
#include "list_view.h"

#include "gx_ui_internal.h"
#include "v_scroll_bar.h"

ListView::ListView(Widget* parent) : ListView(parent, nullptr) {}

ListView::ListView(Widget* parent, gxFont* font)
    : Widget(parent), font_(font), item_font_size_(20.0) {}

ListView::~ListView() = default;

bool ListView::mouseButtonEvent(const glm::ivec2&, int, bool, int) { return false; }

bool ListView::mouseDragEvent(const glm::ivec2&, const glm::ivec2&, int, int) { return enabled; }

void ListView::addColumn(const Column& column) { columns_.push_back(column); }

void ListView::addRow(const Row& row) { rows_.push_back(row); }

void ListView::setItemFontSize(double size) { item_font_size_ = size; }

void ListView::setItemHeight(double) {
  if (!parent) return;
  // The bar takes the list's last 15 units: a list 200 wide puts it at x 185.
  gxUi* made = gxUi_ScrollBarV_Create(parent, 15, size.y, size.x - 15, 0, nullptr, 24);
  // The cast gives null for a null result or another type, and the range and value are then
  // skipped.
  if (auto* bar = dynamic_cast<VScrollBar*>(made)) {
    // Half the bar's height long, at the top; set directly, so no callback runs.
    bar->setRange({4.0f, 8.0f});
    bar->setValue(4.0f);
  }
}
