/*
 * Builds and edits the GTK menu bar. The constructor creates the bar with its default menus, and
 * insert and remove then change top-level menus by position. Each item's activate signal owns a
 * std::function that captures this and calls into actions_, so the ShellMenuBar must outlive the
 * items' signals. bind attaches a real accelerator to the shared accel group, while show_shortcut
 * only displays a key.
 */
#include "menu_bar.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "accelerator.h"

namespace vessa::shell::gtk {

namespace {

using Action = std::function<void()>;

// The action lives as long as the item's signal connection.
void connect_activate(GtkWidget* item, Action action) {
  // The '+' turns the captureless lambda into a plain function pointer for G_CALLBACK. The destroy
  // notify deletes the Action when the handler is disconnected or the item is destroyed.
  g_signal_connect_data(
      item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) { (*static_cast<Action*>(data))(); }),
      std::make_unique<Action>(std::move(action)).release(),
      [](gpointer data, GClosure*) { std::unique_ptr<Action>(static_cast<Action*>(data)); }, GConnectFlags(0));
}

std::vector<GtkWidget*> top_level_items(GtkWidget* bar) {
  std::vector<GtkWidget*> items;
  // The returned list is new but its widgets are borrowed, so only the list is freed.
  GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* child = children; child; child = child->next) items.push_back(GTK_WIDGET(child->data));
  g_list_free(children);
  return items;
}

}  // namespace

ShellMenuBar::ShellMenuBar(GtkAccelGroup* accelerators, std::string product_name, MenuActions actions)
    : accelerators_(accelerators),
      product_name_(std::move(product_name)),
      actions_(std::move(actions)),
      bar_(gtk_menu_bar_new()) {
  build_default();
}

std::optional<Error> ShellMenuBar::remove(std::size_t position) {
  auto items = top_level_items(bar_);
  // Valid positions run from 0 to count − 1; for example, with six menus, 6 fails.
  if (position >= items.size()) return Error{"menu bar has no menu at position " + std::to_string(position)};
  gtk_widget_destroy(items[position]);
  return std::nullopt;
}

std::optional<Error> ShellMenuBar::insert(Submenu submenu, std::size_t position) {
  // Any position up to the count is allowed, and position == count appends; for example, with six
  // menus, 6 appends and 7 fails.
  if (position > top_level_items(bar_).size())
    return Error{"menu bar cannot insert at position " + std::to_string(position)};
  // Every accelerator is validated before any widget is built, so a bad one leaves the bar
  // unchanged, and bind can rely on parsing to succeed.
  for (const MenuItem& item : submenu.items)
    if (item.kind == MenuItem::Kind::Item && !item.accelerator.empty() && !parse_accelerator(item.accelerator))
      return Error{"menu item \"" + item.id + "\" has an invalid accelerator \"" + item.accelerator + "\""};

  GtkWidget* menu = gtk_menu_new();
  for (const MenuItem& item : submenu.items) {
    switch (item.kind) {
      case MenuItem::Kind::Item:
        add_program_item(menu, item);
        break;
      case MenuItem::Kind::Separator:
        add_separator(menu);
        break;
      case MenuItem::Kind::CloseWindow:
        add_close_window(menu);
        break;
    }
  }
  GtkWidget* top = gtk_menu_item_new_with_label(submenu.label.c_str());
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_insert(GTK_MENU_SHELL(bar_), top, static_cast<gint>(position));
  // New widgets start hidden, and the bar may already be on screen.
  gtk_widget_show_all(top);
  return std::nullopt;
}

void ShellMenuBar::add_program_item(GtkWidget* menu, const MenuItem& item) {
  // The id is captured by value, so the action still reports it after the Submenu passed in is
  // gone.
  GtkWidget* widget = add_item(menu, item.label, [this, id = item.id] { actions_.choose(id); });
  if (!item.accelerator.empty()) bind(widget, item.accelerator.c_str());
  // A disabled item is still built and bound; it is only greyed out.
  gtk_widget_set_sensitive(widget, item.enabled);
}

void ShellMenuBar::add_close_window(GtkWidget* menu) {
  // Close Window gets CmdOrCtrl+W both in the default File menu and in a program's submenu.
  bind(add_item(menu, "Close Window", [this] { actions_.close_window(); }), "CmdOrCtrl+W");
}

// The editing shortcuts are shown but left unbound: the page's editors handle
// those keys themselves, and a GTK accelerator would take them first.
void ShellMenuBar::build_default() {
  // Menus are appended in this order, so the defaults take positions 0 to 5 for insert and remove:
  // app, File, Edit, View, Window, Help.
  GtkWidget* app = add_menu(product_name_);
  add_item(app, "About " + product_name_, [this] { actions_.about(); });
  add_separator(app);
  bind(add_item(app, "Quit " + product_name_, [this] { actions_.quit(); }), "CmdOrCtrl+Q");

  add_close_window(add_menu("File"));

  GtkWidget* edit = add_menu("Edit");
  // The command is a string constant captured as a pointer, so it stays valid for the item's whole
  // life.
  auto edit_item = [&](const char* label, const char* command, const char* shortcut) {
    show_shortcut(add_item(edit, label, [this, command] { actions_.edit(command); }), shortcut);
  };
  edit_item("Undo", WEBKIT_EDITING_COMMAND_UNDO, "CmdOrCtrl+Z");
  edit_item("Redo", WEBKIT_EDITING_COMMAND_REDO, "CmdOrCtrl+Shift+Z");
  add_separator(edit);
  edit_item("Cut", WEBKIT_EDITING_COMMAND_CUT, "CmdOrCtrl+X");
  edit_item("Copy", WEBKIT_EDITING_COMMAND_COPY, "CmdOrCtrl+C");
  edit_item("Paste", WEBKIT_EDITING_COMMAND_PASTE, "CmdOrCtrl+V");
  edit_item("Select All", WEBKIT_EDITING_COMMAND_SELECT_ALL, "CmdOrCtrl+A");

  bind(add_item(add_menu("View"), "Full Screen", [this] { actions_.toggle_full_screen(); }), "F11");
  add_item(add_menu("Window"), "Minimize", [this] { actions_.minimize(); });
  add_item(add_menu("Help"), "About " + product_name_, [this] { actions_.about(); });
}

GtkWidget* ShellMenuBar::add_menu(const std::string& label) {
  GtkWidget* top = gtk_menu_item_new_with_label(label.c_str());
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar_), top);
  return menu;
}

GtkWidget* ShellMenuBar::add_item(GtkWidget* menu, const std::string& label, Action action) {
  GtkWidget* item = gtk_menu_item_new_with_label(label.c_str());
  connect_activate(item, std::move(action));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void ShellMenuBar::add_separator(GtkWidget* menu) {
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
}

void ShellMenuBar::bind(GtkWidget* item, const char* accelerator) {
  auto parsed = parse_accelerator(accelerator);
  // parsed is dereferenced unchecked; callers pass only fixed shortcuts or accelerators that
  // insert has already validated.
  gtk_widget_add_accelerator(item, "activate", accelerators_, parsed->key, parsed->modifiers, GTK_ACCEL_VISIBLE);
}

void ShellMenuBar::show_shortcut(GtkWidget* item, const char* accelerator) {
  auto parsed = parse_accelerator(accelerator);
  // Only the label's displayed key is set and no accelerator is added, so the key press still
  // reaches the page. The item's child is the accel label that gtk_menu_item_new_with_label
  // creates.
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), parsed->key, parsed->modifiers);
}

}  // namespace vessa::shell::gtk
