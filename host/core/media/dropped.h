#pragma once
// Pictures and audio dropped on the window, kept for the page under tokens.
// The page reads only what was dropped, never a path of its choosing.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/command_table.h"
#include "shell/shell.h"

namespace vessa::media {

inline constexpr std::string_view unknown_token_text = "拖入的附件已失效，请重新拖入";

class DroppedMedia {
 public:
  // Replaces the previous drop's files: their tokens stop working. Answers
  // [{token, name, size}] in the order given; size is null unless the path
  // is a regular file.
  shell::Result<shell::Json> keep(const std::vector<std::filesystem::path>& paths);
  // The path under `token`, which is spent by this.
  std::optional<std::filesystem::path> take(std::string_view token);

 private:
  std::mutex mutex_;
  std::map<std::string, std::filesystem::path, std::less<>> kept_;  // guarded by mutex_
};

// Command body: the token argument in, the dropped file's bytes out, at most
// one byte past the attachment limit. Size checks are the page's, as for a
// file it picked itself.
shell::Answer read_dropped_media(CallContext& context, Call& call);

}  // namespace vessa::media
