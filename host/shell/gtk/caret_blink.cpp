#include "caret_blink.h"

#include <gtk/gtk.h>

namespace vessa::shell::gtk {

// Each blink of WebKit's caret is a whole frame across the processes, and it
// blinks forever; with the blink off its still caret costs more again (28–35
// ms/s idle measured). A blink too slow ever to come draws a still caret for
// nothing. A third of G_MAXINT: GTK's own entries multiply the blink time by
// up to three in int arithmetic, and an overflow there would hide their caret.
bool hold_native_caret() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean blink = TRUE;
  g_object_get(settings, "gtk-cursor-blink", &blink, nullptr);
  g_object_set(settings, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", G_MAXINT / 3, nullptr);
  return blink;
}

}  // namespace vessa::shell::gtk
