// A popup button whose popup holds one radio button per item; the box shows the short text of
// the selected item.
//
// Item buttons belong to the device of the box's screen (the box itself keeps them when its tree
// has no registered screen). setItems takes every child of the popup out of the screen (focus
// path, drag capture, child list) at once, but frees a button only when no mouse event of it is
// running, since setItems may be called from an item's own callback, and any other child only
// at a draw; the rest go at the box's next draw, the next setItems, or with the box.
//
// Threads: as Button. Drawing also frees retired item buttons, on the render thread under the
// screen's UI lock, where no input callback can be running.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx_export.h"
#include "popup_button.h"

class GX_API ComboBox : public PopupButton {
 public:
  ComboBox(Widget* parent, gxFont* font);
  // Clears the callbacks of its item buttons that outlive it, then frees what it owns itself.
  ~ComboBox() override;

  void Draw(double scale) override;

  // Replaces every child of the popup with the item buttons and places the popup directly
  // above the box. An empty item list empties the box: no items, no caption, a popup of the
  // empty top row alone. Missing short items take the item text.
  void setItems(const std::vector<std::string>& items, const std::vector<std::string>& shortItems);
  void setItems(const std::vector<std::string>& items) { setItems(items, items); }
  // An index outside the items changes nothing; no callback is called.
  void setSelectedIndex(int index);
  // -1 while there are no items.
  int getSelectedIndex() const;
  void setCallback(const std::function<void(int)>& callback) { this->callback = callback; }
  // Gives every item button the box's three images.
  void SetImage();
  // The click callback of item button index.
  void onItemSelected(int index);

  const std::vector<std::string>& getItems() const { return items; }
  const std::vector<std::string>& getShortItems() const { return shortItems; }
  // The current item buttons, first item first.
  const std::vector<Button*>& itemButtons() const { return itemButtons_; }

  gxFont* itemFont;
  std::vector<std::string> items;
  std::vector<std::string> shortItems;
  std::function<void(int)> callback;
  int selectedIndex;

 private:
  // Takes every child of the popup, last first, out of the screen and into the retired list.
  void retirePopupChildren();
  // Frees the retired buttons whose mouse handling is not running, and while drawing the other
  // retired children too.
  void freeRetiredItemButtons(bool drawing);

  std::vector<Button*> itemButtons_;
  std::vector<std::weak_ptr<Button>> itemRefs_;        // the same buttons, wherever owned
  std::vector<std::shared_ptr<Widget>> ownItems_;      // items no screen's device took
  std::vector<std::shared_ptr<Widget>> retiredItems_;  // out of the tree, waiting to be freed
};
