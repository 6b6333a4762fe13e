#pragma once
// The host's three life-cycle handlers: menu choices, window close requests
// and application exit requests. The host never closes its window itself; it
// asks the page, which checkpoints and then closes the workspace.
#include <string_view>

#include "shell/shell.h"

namespace vessa::lifecycle {

inline constexpr std::string_view file_menu_event = "desktop-file-menu";
inline constexpr std::string_view close_event = "desktop-close";

// Forwards the program's File menu items ("file-…") to the page.
void on_menu(shell::App& app, std::string_view id);
// Refuses the close and asks the page to close instead.
void on_close_requested(shell::Window& window, shell::Request& close);
// Refuses while the window is open; with the window gone the exit proceeds.
void on_exit_requested(shell::App& app, shell::Request& exit);

}  // namespace vessa::lifecycle
