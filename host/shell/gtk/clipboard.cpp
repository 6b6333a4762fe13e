#include "clipboard.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace vessa::shell::gtk {

namespace {

using Text = std::string;

// Answers every paste while the app owns the clipboard, in whichever text form
// the reader asked for.
void give_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
  const auto& text = *static_cast<const Text*>(data);
  gtk_selection_data_set_text(selection, text.data(), static_cast<gint>(text.size()));
}

void drop_text(GtkClipboard*, gpointer data) { std::unique_ptr<Text>(static_cast<Text*>(data)); }

}  // namespace

bool set_clipboard_text(std::string_view view) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_clear(clipboard);

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);

  // Set with our own callbacks rather than gtk_clipboard_set_text, which
  // cannot tell whether the display let us own the clipboard.
  auto text = std::make_unique<Text>(view);
  bool owned = gtk_clipboard_set_with_data(clipboard, targets, count, give_text, drop_text, text.get());
  gtk_target_table_free(targets, count);
  if (!owned) return false;
  text.release();  // now freed by drop_text when the clipboard changes hands

  // A clipboard manager, if one runs, takes the text over when the app quits
  // (GTK stores storable clipboards at shutdown); storing here would spin a
  // nested main loop inside a command.
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  return true;
}

}  // namespace vessa::shell::gtk
