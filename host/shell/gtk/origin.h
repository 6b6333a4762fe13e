#pragma once
// Where the interface lives inside the web view, and where it calls the host.
#include <string_view>

namespace vessa::shell::gtk {

inline constexpr const char* app_scheme = "vessa";
inline constexpr std::string_view app_origin = "vessa://app";
inline constexpr std::string_view app_prefix = "vessa://app/";
inline constexpr const char* app_url_pattern = "vessa://app/*";

inline constexpr const char* ipc_scheme = "ipc";
inline constexpr std::string_view ipc_prefix = "ipc://localhost/";

inline bool is_app_url(std::string_view url) { return url.starts_with(app_prefix); }

}  // namespace vessa::shell::gtk
