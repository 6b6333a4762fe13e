#pragma once
// Fixed at build time: who the application is and its one window.
#include <string_view>

namespace vessa::identity {

inline constexpr std::string_view product_name = "Vessa Markdown";
inline constexpr std::string_view version = "0.1.4";
inline constexpr std::string_view identifier = "app.vessa.editor";

inline constexpr std::string_view window_label = "main";
inline constexpr std::string_view window_page = "index.html";
inline constexpr int window_width = 1260;
inline constexpr int window_height = 820;
inline constexpr int window_min_width = 430;
inline constexpr int window_min_height = 360;

}  // namespace vessa::identity
