#pragma once
// save_export: a file the page generated (an export, an attachment, a compressed
// copy) written where the user chooses, keeping the proposed file type.
#include <cstddef>

#include "core/app/command_table.h"

namespace vessa::files {

inline constexpr std::size_t export_limit = 32 * 1024 * 1024;  // decoded bytes
// The Base64 length of export_limit bytes: 44,739,244 characters.
inline constexpr std::size_t export_base64_limit = (export_limit + 2) / 3 * 4;

// Arguments: name (the proposed file name), base64 (the file's bytes). Answers
// true when written, false when the save panel was dismissed.
shell::Answer save_export(CallContext& context, Call& call);

}  // namespace vessa::files
