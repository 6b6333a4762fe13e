#include "gl_renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vessa::gl_renderer {

namespace {

// Mesa's CPU drivers (also under zink, which names the Vulkan device it runs
// on), Google's SwiftShader, and the fallback adapter of Windows' D3D12 that
// Mesa names under WSL.
constexpr std::array software_names{"llvmpipe", "softpipe", "software rasterizer", "swiftshader",
                                    "basic render driver"};

std::string lowercase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

bool is_software(std::string_view renderer) {
  const std::string name = lowercase(renderer);
  return std::ranges::any_of(software_names,
                             [&](std::string_view soft) { return name.find(soft) != std::string::npos; });
}

}  // namespace vessa::gl_renderer
