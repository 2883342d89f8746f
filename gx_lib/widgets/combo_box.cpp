#include "combo_box.h"

#include <algorithm>

#include "gl_device.h"
#include "gl_render.h"

ComboBox::ComboBox(Widget* parent, gxFont* font)
    : PopupButton(parent, "", font), itemFont(font), selectedIndex(0) {}

ComboBox::~ComboBox() {
  // Item buttons that the screen's device keeps must not call back into a freed box.
  for (const std::weak_ptr<Button>& ref : itemRefs_)
    if (const std::shared_ptr<Button> item = ref.lock()) item->callback = nullptr;
}

void ComboBox::Draw(double scale) {
  freeRetiredItemButtons(true);
  // Directly above the box, wherever the box has been moved since its items were set.
  if (popup_) popup_->absolutePosition = glm::ivec2(position.x, position.y - popup_->size.y);
  PopupButton::Draw(scale);
}

void ComboBox::setItems(const std::vector<std::string>& newItemsIn,
                        const std::vector<std::string>& newShortItemsIn) {
  // Copies: the caller may hand in the box's own lists.
  const std::vector<std::string> newItems = newItemsIn;
  const std::vector<std::string> newShortItems = newShortItemsIn;
  const int n = static_cast<int>(newItems.size());
  const int h = size.y;
  if (popup_) {
    popup_->size = glm::ivec2(size.x, (n + 1) * h);
    popup_->position = glm::ivec2(position.x, position.y - (n + 1) * h);
    popup_->absolutePosition = popup_->position;
  }
  items = newItems;
  // One short text per item: a missing one shows the item itself, extra ones have no item.
  shortItems.assign(newShortItems.begin(),
                    newShortItems.begin() + std::min(newShortItems.size(), newItems.size()));
  for (size_t i = shortItems.size(); i < items.size(); ++i) shortItems.push_back(items[i]);
  if (selectedIndex < 0 || selectedIndex >= n) selectedIndex = 0;
  if (shortItems.empty()) caption_.clear();  // an empty box shows no stale item

  retirePopupChildren();
  for (int i = 0; i < n; ++i) {
    auto item = std::make_shared<Button>(popup_, items[i], itemFont);
    item->setFlags(ButtonRadio);
    item->setCallback([this, i] { onItemSelected(i); });
    item->size = size;
    item->position = glm::ivec2(0, (n - i) * h);  // the first item lowest, next to the box
    item->textFontSize = 16;
    itemButtons_.push_back(item.get());
    itemRefs_.push_back(item);
    if (!AdoptUi(this, item)) ownItems_.push_back(std::move(item));
  }
  freeRetiredItemButtons(false);
  setSelectedIndex(selectedIndex);
}

void ComboBox::retirePopupChildren() {
  auto* screen = dynamic_cast<GlRender*>(root());
  const std::vector<Widget*> children =
      popup_ ? popup_->children : std::vector<Widget*>(itemButtons_.begin(), itemButtons_.end());
  for (size_t i = children.size(); i-- > 0;) {
    Widget* child = children[i];
    if (screen) {
      screen->removeWidget(child);  // focus path, drag capture and the popup's children
    } else if (Widget* p = child->parent) {
      p->children.erase(std::remove(p->children.begin(), p->children.end(), child),
                        p->children.end());
      child->parent = nullptr;
    }
    std::shared_ptr<Widget> share = ReleaseUi(this, child);
    if (!share) {
      const auto own =
          std::find_if(ownItems_.begin(), ownItems_.end(),
                       [child](const std::shared_ptr<Widget>& w) { return w.get() == child; });
      if (own != ownItems_.end()) {
        share = std::move(*own);
        ownItems_.erase(own);
      }
    }
    // A child that neither the box nor the screen's device holds is its maker's: it only
    // leaves the popup.
    if (share) retiredItems_.push_back(std::move(share));
  }
  itemButtons_.clear();
  itemRefs_.clear();
}

void ComboBox::freeRetiredItemButtons(bool drawing) {
  retiredItems_.erase(std::remove_if(retiredItems_.begin(), retiredItems_.end(),
                                     [drawing](const std::shared_ptr<Widget>& w) {
                                       const auto* button = dynamic_cast<const Button*>(w.get());
                                       // Only buttons count their running events; any other
                                       // child waits for a draw, when no input runs.
                                       if (!button) return drawing;
                                       return !button->handlingEvent();
                                     }),
                      retiredItems_.end());
}

void ComboBox::setSelectedIndex(int index) {
  const int count = static_cast<int>(itemButtons_.size());
  if (shortItems.empty() || index < 0 || index >= count) return;
  if (selectedIndex >= 0 && selectedIndex < count) itemButtons_[selectedIndex]->pushed = false;
  itemButtons_[index]->pushed = true;
  selectedIndex = index;
  caption_ = shortItems[index];
}

int ComboBox::getSelectedIndex() const { return shortItems.empty() ? -1 : selectedIndex; }

void ComboBox::onItemSelected(int index) {
  if (index < 0 || index >= static_cast<int>(shortItems.size())) return;
  selectedIndex = index;
  caption_ = shortItems[index];
  pushed = false;  // the next draw hides the popup
  if (callback) {
    const std::function<void(int)> call = callback;  // it may replace itself
    call(index);
  }
}

void ComboBox::SetImage() {
  for (Button* item : itemButtons_) {
    item->image = image;
    item->overImage = overImage;
    item->pushedImage = pushedImage;
  }
}
