#pragma once
// Menu accelerators in the host's "CmdOrCtrl+Shift+S" form, as GTK key codes.
#include <gdk/gdk.h>

#include <optional>
#include <string_view>

namespace vessa::shell::gtk {

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// nullopt for an unknown modifier or key.
std::optional<Accelerator> parse_accelerator(std::string_view text);

}  // namespace vessa::shell::gtk
