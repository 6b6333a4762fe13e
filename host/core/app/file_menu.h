#pragma once
// The program's File menu and the menu builder that puts it into the
// platform's default menu bar.
#include <optional>

#include "shell/shell.h"

namespace vessa {

inline constexpr const char* file_menu_label = "文件";

// "文件": the four program items, a separator, the platform close-window item.
shell::Submenu file_menu();

// Replaces the default bar's File menu (position 1) with `file_menu()`.
std::optional<shell::Error> build_menu(shell::MenuBar& bar);

}  // namespace vessa
