#pragma once
// Whether a GL renderer, named as GL_RENDERER reports it, draws on the CPU.
// On such a renderer WebKit's accelerated compositing costs more CPU and
// memory than painting without it, so the shell turns it off there.
#include <string_view>

namespace vessa::gl_renderer {

bool is_software(std::string_view renderer);

}  // namespace vessa::gl_renderer
