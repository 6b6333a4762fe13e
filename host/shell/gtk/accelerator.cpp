/*
 * Turns accelerator text such as "CmdOrCtrl+Shift+S" into a GDK key value and modifier mask: every
 * part before the last '+' must name a modifier, and the final part names the key.
 */
#include "accelerator.h"

#include <string>
#include <utility>

namespace vessa::shell::gtk {

namespace {

std::optional<GdkModifierType> modifier(std::string_view name) {
  static constexpr std::pair<std::string_view, GdkModifierType> names[] = {
      {"CmdOrCtrl", GDK_CONTROL_MASK}, {"CommandOrControl", GDK_CONTROL_MASK},
      {"Ctrl", GDK_CONTROL_MASK},      {"Control", GDK_CONTROL_MASK},
      {"Shift", GDK_SHIFT_MASK},       {"Alt", GDK_MOD1_MASK},
      {"Option", GDK_MOD1_MASK},       {"Super", GDK_SUPER_MASK},
  };
  for (const auto& [known, mask] : names)
    if (name == known) return mask;
  return std::nullopt;
}

// GTK matches accelerators on the lower-case key value, Shift as a modifier.
guint key_value(std::string_view name) {
  // A single character maps through its byte value, so "S" and "s" give the same lower-case key.
  if (name.size() == 1) return gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<unsigned char>(name[0])));
  guint key = gdk_keyval_from_name(std::string(name).c_str());
  return key == GDK_KEY_VoidSymbol ? 0 : key;
}

}  // namespace

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  // Each pass consumes one "Name+" prefix; for "Ctrl+Shift+S" the Control then Shift masks are
  // ORed in and "S" remains as the key.
  for (std::size_t plus; (plus = text.find('+')) != std::string_view::npos; text.remove_prefix(plus + 1)) {
    auto mask = modifier(text.substr(0, plus));
    if (!mask) return std::nullopt;
    accelerator.modifiers = GdkModifierType(accelerator.modifiers | *mask);
  }
  accelerator.key = key_value(text);
  if (accelerator.key == 0) return std::nullopt;
  return accelerator;
}

}  // namespace vessa::shell::gtk
