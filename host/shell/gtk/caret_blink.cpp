#include "caret_blink.h"

#include <gtk/gtk.h>

namespace vessa::shell::gtk {

// WebKit follows the default settings. With the blink off its still caret
// costs far more idle CPU (28–35 ms/s measured) than a blinking one (6–10);
// a blink too slow ever to come draws the same solid caret for nothing.
// A third of G_MAXINT: GTK's own entries multiply the blink time by up to
// three in int arithmetic, and an overflow there would hide their caret.
void steady_caret_if_blink_off() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean blink = TRUE;
  g_object_get(settings, "gtk-cursor-blink", &blink, nullptr);
  if (blink) return;
  g_object_set(settings, "gtk-cursor-blink", TRUE, "gtk-cursor-blink-time", G_MAXINT / 3, nullptr);
}

}  // namespace vessa::shell::gtk
