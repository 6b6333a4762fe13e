#pragma once
// One application window: a menu bar above the web view that shows the page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_drop.h"
#include "gobject_ptr.h"
#include "menu_bar.h"
#include "shell/shell.h"

namespace vessa::shell::gtk {

// What the window reports to the application; all on the main thread.
struct WindowHooks {
  std::function<void(Window&, Request& close)> close_requested;
  std::function<void(Window&)> destroyed;
  std::function<void(const std::string& id)> menu_chosen;
  std::function<void()> quit_requested;
  std::function<void(Window&, DropPoint, std::vector<HandedFile>)> files_dropped;
};

class ShellWindow final : public Window {
 public:
  ShellWindow(GtkApplication* app, const WindowConfig& config, WebKitWebView* view, WindowHooks hooks);
  ~ShellWindow() override;
  ShellWindow(const ShellWindow&) = delete;
  ShellWindow& operator=(const ShellWindow&) = delete;

  std::string_view label() const override { return label_; }
  bool emit(std::string_view event, const Json& payload) override;
  std::optional<Error> destroy() override;

  // Brings the window to the front.
  void present();

  // Null once the window is destroyed; the object itself stays valid.
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* web_view() const { return view_; }
  MenuBar& menu_bar() { return *menu_bar_; }

  void show(const std::string& url);
  void request_close();

 private:
  MenuActions menu_actions();
  void on_destroyed();

  std::string label_;
  WindowHooks hooks_;
  GtkWidget* window_;
  WebKitWebView* view_;
  GPtr<GtkAccelGroup> accelerators_;
  std::unique_ptr<ShellMenuBar> menu_bar_;
  FileDrop file_drop_;
  int page_width_ = 0, page_height_ = 0;
  bool full_screen_ = false;
};

}  // namespace vessa::shell::gtk
