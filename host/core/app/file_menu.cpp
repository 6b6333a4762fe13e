/*
 * Builds the File submenu from fixed items and swaps it into the platform menu bar at position 1.
 */
#include "core/app/file_menu.h"

namespace vessa {

namespace {

shell::MenuItem item(const char* id, const char* label, const char* accelerator) {
  return {shell::MenuItem::Kind::Item, id, label, accelerator, true};
}

// A bare entry of the given kind with every other field left at its default, used for separators
// and platform items.
shell::MenuItem of_kind(shell::MenuItem::Kind kind) {
  shell::MenuItem item;
  item.kind = kind;
  return item;
}

}  // namespace

shell::Submenu file_menu() {
  using Kind = shell::MenuItem::Kind;
  return {file_menu_label,
          {
              item("file-new", "新建文稿", "CmdOrCtrl+N"),
              item("file-open", "打开…", "CmdOrCtrl+O"),
              item("file-save", "保存", "CmdOrCtrl+S"),
              item("file-save-as", "另存为…", "CmdOrCtrl+Shift+S"),
              of_kind(Kind::Separator),
              of_kind(Kind::CloseWindow),
          }};
}

std::optional<shell::Error> build_menu(shell::MenuBar& bar) {
  constexpr std::size_t file_position = 1;
  // If the removal fails, the function returns before inserting, so the bar never gets a second
  // File menu.
  if (auto error = bar.remove(file_position)) return error;
  return bar.insert(file_menu(), file_position);
}

}  // namespace vessa
