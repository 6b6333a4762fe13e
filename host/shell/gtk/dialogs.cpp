/*
 * Shows native GTK open and save panels for a caller on a worker thread and blocks that thread
 * until the user answers. choose queues the panel onto the main thread with a shared promise,
 * hands a heap Panel to the "response" signal, and waits on the future. on_response takes the
 * Panel back, turns accepted files into local paths, and fulfils the promise. open_files and
 * save_file differ only in the action and the setup applied to the chooser.
 */
#include "dialogs.h"

#include <gtk/gtk.h>

#include <future>
#include <memory>

#include "chosen_files.h"
#include "core/files/names.h"
#include "gobject_ptr.h"
#include "main_thread.h"
#include "window.h"

namespace vessa::shell::gtk {

namespace {

using Chosen = std::vector<std::filesystem::path>;
using Outcome = Result<Chosen>;
using Setup = std::function<void(GtkFileChooser*)>;

using Promise = std::shared_ptr<std::promise<Outcome>>;

// One panel on screen: holds the chooser until its response arrives.
struct Panel {
  // Holds the chooser's reference until the response; deleting the Panel in on_response releases
  // it.
  GPtr<GtkFileChooserNative> chooser;
  Promise outcome;
};

Outcome chosen_files(GtkFileChooser* chooser) {
  GSList* files = gtk_file_chooser_get_files(chooser);
  Outcome paths = local_paths(files);
  g_slist_free_full(files, g_object_unref);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back ownership of the Panel that choose released to the signal's user data.
  std::unique_ptr<Panel> panel(static_cast<Panel*>(data));
  // Cancel or close yields an empty list, not an error, so callers see "nothing chosen" as
  // success.
  panel->outcome->set_value(response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(dialog)) : Chosen{});
}

// Shows the panel on the main thread, modal to the window, without blocking
// the main loop; the calling thread waits for the user's choice.
Outcome choose(Window& parent, GtkFileChooserAction action, Setup setup) {
  // Waiting on the future here would block the very loop that must show the panel and deliver its
  // response.
  if (on_main_thread_now()) return Error{"a file panel cannot be shown from the main thread"};
  auto promise = std::make_shared<std::promise<Outcome>>();
  std::future<Outcome> outcome = promise->get_future();
  // Capturing parent by reference holds up because this thread stays blocked in outcome.get()
  // until the promise is set, which happens only after the lambda has used it.
  run_on_main_thread([&parent, action, setup = std::move(setup), promise] {
    auto* owner = dynamic_cast<ShellWindow*>(&parent);
    GtkWindow* window = owner ? owner->gtk_window() : nullptr;
    // Every path must set the promise; otherwise the waiting thread would block forever.
    if (!window) return promise->set_value(Error{"the window for the file panel is closed"});
    auto panel = std::make_unique<Panel>(Panel{
        GPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(nullptr, window, action, nullptr, nullptr)), promise});
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(panel->chooser.get());
    setup(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), panel.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  return outcome.get();
}

}  // namespace

Result<std::vector<std::filesystem::path>> ShellDialogs::open_files(Window& parent, const FileFilter& filter) {
  return choose(parent, GTK_FILE_CHOOSER_ACTION_OPEN, [filter](GtkFileChooser* chooser) {
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    GtkFileFilter* patterns = gtk_file_filter_new();
    gtk_file_filter_set_name(patterns, filter.name.c_str());
    // GTK 3 globs are case-sensitive; the host accepts "Notes.Md" and "data.Json".
    for (const std::string& extension : filter.extensions)
      gtk_file_filter_add_pattern(patterns, files::any_case_glob(extension).c_str());
    gtk_file_chooser_add_filter(chooser, patterns);
  });
}

Result<std::optional<std::filesystem::path>> ShellDialogs::save_file(Window& parent, std::string_view suggested_name) {
  auto paths =
      choose(parent, GTK_FILE_CHOOSER_ACTION_SAVE, [name = std::string(suggested_name)](GtkFileChooser* chooser) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, name.c_str());
      });
  if (!paths) return paths.error();
  // An empty list means the user cancelled, which becomes an empty optional.
  if (paths->empty()) return std::optional<std::filesystem::path>();
  return std::optional<std::filesystem::path>(paths->front());
}

}  // namespace vessa::shell::gtk
