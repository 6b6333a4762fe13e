#pragma once
// The window's menu bar: GTK's take on the platform default bar (application,
// File, Edit, View, Window, Help), editable by the host's menu builder.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/shell.h"

namespace vessa::shell::gtk {

// What the bar's items do; all run on the main thread.
struct MenuActions {
  std::function<void(const std::string& id)> choose;  // a program item
  std::function<void()> close_window;
  std::function<void()> quit;
  std::function<void()> about;
  std::function<void()> toggle_full_screen;
  std::function<void()> minimize;
  std::function<void(const char* command)> edit;  // a web view editing command
};

class ShellMenuBar final : public MenuBar {
 public:
  // Items with accelerators bind them in `accelerators` (the window's group).
  ShellMenuBar(GtkAccelGroup* accelerators, std::string product_name, MenuActions actions);

  GtkWidget* widget() const { return bar_; }

  std::optional<Error> remove(std::size_t position) override;
  std::optional<Error> insert(Submenu submenu, std::size_t position) override;

 private:
  GtkWidget* add_menu(const std::string& label);
  GtkWidget* add_item(GtkWidget* menu, const std::string& label, std::function<void()> action);
  void add_separator(GtkWidget* menu);
  void bind(GtkWidget* item, const char* accelerator);
  void show_shortcut(GtkWidget* item, const char* accelerator);
  void add_program_item(GtkWidget* menu, const MenuItem& item);
  void add_close_window(GtkWidget* menu);
  void build_default();

  GtkAccelGroup* accelerators_;
  std::string product_name_;
  MenuActions actions_;
  GtkWidget* bar_;
};

}  // namespace vessa::shell::gtk
