#pragma once
// The draft media cache: content-addressed attachment files in the data directory.
#include <cstddef>
#include <filesystem>

#include "core/app/command_table.h"
#include "shell/shell.h"

namespace vessa::media {

inline constexpr std::size_t attachment_limit = 6'291'456;  // 6 MiB
inline constexpr std::size_t cache_limit = 134'217'728;     // 128 MiB

// "draft-media" in the application data directory; not created here. The data
// directory itself is resolved when the shell starts, so this cannot fail.
std::filesystem::path directory(const shell::App& app);

// Command bodies. cache_draft_media: the binary body in, the id text out.
// read_draft_media: the id argument in, the cached bytes out.
shell::Answer cache_draft_media(CallContext& context, Call& call);
shell::Answer read_draft_media(CallContext& context, Call& call);

}  // namespace vessa::media
