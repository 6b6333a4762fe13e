/*
 * Intercepts drags of file URIs from other programs onto a web view and reports the files with the
 * point where they landed. attach connects four handlers with this object as their data. Each
 * handler first checks is_file_drag and otherwise lets WebKit's own handlers run. Motion accepts
 * the drag as a copy, drop requests text/uri-list data, and received converts each URI to a
 * HandedFile, finishes the drag and calls dropped_.
 */
#include "file_drop.h"

#include "gobject_ptr.h"
#include "handed_files.h"

namespace vessa::shell::gtk {

namespace {

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// Another program's drag that carries file addresses.
bool is_file_drag(GdkDragContext* context) {
  // A drag with a source widget in this process began inside the app, so it stays the page's.
  if (gtk_drag_get_source_widget(context)) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  }
  return false;
}

}  // namespace

void FileDrop::attach(WebKitWebView* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_received), this);
}

void FileDrop::detach(WebKitWebView* view) { g_signal_handlers_disconnect_by_data(view, this); }

// Returning TRUE, or stopping the emission, keeps the web view's own handlers
// from running: they would hand the drag to the page.
gboolean FileDrop::on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, FileDrop*) {
  if (!is_file_drag(context)) return FALSE;
  // Always a copy: the dropped file stays where it is.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* context, guint, FileDrop*) {
  // This signal has no return value to stop WebKit's handler, so the emission is stopped instead.
  if (is_file_drag(context)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean FileDrop::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, FileDrop*) {
  if (!is_file_drag(context)) return FALSE;
  gtk_drag_get_data(widget, context, uri_list(), time);
  return TRUE;
}

void FileDrop::on_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint,
                           guint time, FileDrop* self) {
  if (!is_file_drag(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<HandedFile> files;
  // A null URI list leaves files empty, so the drag is finished as failed and dropped_ is not
  // called.
  if (GPtr<gchar*, g_strfreev> uris{gtk_selection_data_get_uris(data)}) {
    for (gchar** uri = uris.get(); *uri; ++uri) files.push_back(handed_uri(*uri));
  }
  // The source program gets its answer before dropped_ runs; the FALSE delete flag matches the
  // copy action.
  gtk_drag_finish(context, !files.empty(), FALSE, time);
  if (!files.empty()) self->dropped_(DropPoint{x, y}, std::move(files));
}

}  // namespace vessa::shell::gtk
