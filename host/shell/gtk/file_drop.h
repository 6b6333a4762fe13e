#pragma once
// Files dragged onto the web view from other programs. The host takes such a
// drag whole: the page never sees it, so the web engine cannot navigate to the
// dropped file, and passes the files on with the point they landed on. Drags
// that start inside the page stay the page's.
#include <webkit2/webkit2.h>

#include <functional>
#include <vector>

#include "shell/shell.h"

namespace vessa::shell::gtk {

class FileDrop {
 public:
  explicit FileDrop(std::function<void(DropPoint, std::vector<HandedFile>)> dropped) : dropped_(std::move(dropped)) {}
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

  // Connected ahead of the web view's own drag handlers; detach before this
  // object goes while the view lives on.
  void attach(WebKitWebView* view);
  void detach(WebKitWebView* view);

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, FileDrop*);
  static void on_leave(GtkWidget* widget, GdkDragContext* context, guint, FileDrop*);
  static gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, FileDrop*);
  static void on_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data, guint,
                          guint time, FileDrop* self);

  std::function<void(DropPoint, std::vector<HandedFile>)> dropped_;
};

}  // namespace vessa::shell::gtk
