#pragma once
// copy_text: puts the page's text on the system clipboard.
#include <cstddef>

#include "core/app/command_table.h"

namespace vessa::files {

inline constexpr std::size_t copy_limit = 8 * 1024 * 1024;  // bytes of UTF-8

// Arguments: text. Answers null.
shell::Answer copy_text(CallContext& context, Call& call);

}  // namespace vessa::files
