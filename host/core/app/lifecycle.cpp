#include "core/app/lifecycle.h"

#include "core/app/identity.h"

namespace vessa::lifecycle {

namespace {

constexpr std::string_view program_item_prefix = "file-";

}  // namespace

// Emission failures are dropped everywhere: events are best effort and the
// request that caused them stays refused.

void on_menu(shell::App& app, std::string_view id) {
  if (!id.starts_with(program_item_prefix)) return;
  if (shell::Window* window = app.window(identity::window_label)) window->emit(file_menu_event, shell::Json(id));
}

void on_close_requested(shell::Window& window, shell::Request& close) {
  close.refuse();
  window.emit(close_event, nullptr);
}

void on_exit_requested(shell::App& app, shell::Request& exit) {
  shell::Window* window = app.window(identity::window_label);
  if (!window) return;
  exit.refuse();
  window->emit(close_event, nullptr);
}

}  // namespace vessa::lifecycle
