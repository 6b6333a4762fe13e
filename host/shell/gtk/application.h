#pragma once
// The GTK application: one web context, the windows, and the close protocol's
// application half (exit requests).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dialogs.h"
#include "gobject_ptr.h"
#include "pending_calls.h"
#include "shell/shell.h"
#include "web_view.h"
#include "window.h"

namespace vessa::shell::gtk {

class ShellApp final : public App {
 public:
  ShellApp(const AppConfig& config, const Handlers& handlers, std::filesystem::path data_dir);
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  // Runs the event loop; an Error when the application could not be built.
  std::optional<Error> run(const char* program);

  Window* window(std::string_view label) override;
  void emit(std::string_view event, const Json& payload) override;
  const std::filesystem::path& data_dir() const override { return data_dir_; }
  Dialogs& dialogs() override { return dialogs_; }
  bool set_clipboard_text(std::string_view text) override;

 private:
  void register_on_bus();
  void hand_over(const char* program);
  void activate();
  static void on_open(GApplication*, GFile** files, gint count, gchar* hint, ShellApp* self);
  void present();
  void start();
  std::optional<Error> open_window(const ViewOptions& view);
  WindowHooks window_hooks();
  ShellWindow* live_window(std::string_view label);
  ShellWindow* caller(WebKitWebView* view);
  void request_exit();
  void window_destroyed();

  const AppConfig& config_;
  const Handlers& handlers_;
  std::filesystem::path data_dir_;
  ShellDialogs dialogs_;
  GPtr<GtkApplication> app_;
  GPtr<WebKitWebContext> context_;
  // Destroyed windows stay here until the end: open calls may still name them.
  std::vector<std::unique_ptr<ShellWindow>> windows_;
  std::optional<Error> build_error_;
  bool started_ = false;
  // Waited for at the end of run(), while every member still stands: the
  // tasks behind the calls use them.
  PendingCalls calls_;
};

}  // namespace vessa::shell::gtk
