// cbb1: a drop-down list whose text can also be typed.
#pragma once

#include <string>
#include <vector>

#include "window_basics.h"

namespace qarn::win32 {

class ComboBox {
 public:
  void Create(HWND parent, int id, const std::vector<std::wstring>& items,
              const std::wstring& text);
  HWND hwnd() const { return combo_; }
  /// The field the user types into, a child of the box.
  HWND edit() const;

  /// The selected item, or -1.
  int Selected() const;
  /// Selects an item; -1 selects none and empties the text.
  void Select(int item);
  std::wstring Text() const { return WindowText(combo_); }
  void SetText(const std::wstring& text);

  /// After a change of selection: the box updates its text only after it
  /// told its parent of the change, so the text is brought in line first.
  void ShowSelectedText();
  /// Makes the dropped list as wide as its longest item in the box's font.
  void FitDroppedWidth();

 private:
  std::wstring ItemText(int item) const;

  HWND combo_ = nullptr;
};

}  // namespace qarn::win32
