#pragma once
// Atomic replacement of a file: a flushed temporary file beside it, renamed
// over it, then the directory flushed. Every file the host writes goes this way.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/files/read.h"
#include "core/files/temporary.h"
#include "shell/shell.h"

namespace vessa::files {

// Written only if `path` then holds `expected` (nullopt: nothing there).
struct Precondition {
  std::filesystem::path path;
  DiskText expected;
};

enum class Replaced { Written, NotWritten };

// Replaces `target` with `bytes` (any bytes), keeping an existing regular
// target's permission bits; a new file gets 0600. NotWritten when the
// precondition does not hold. On anything but Written, `target` is untouched
// and no temporary file is left.
shell::Result<Replaced> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                     const std::optional<Precondition>& precondition = std::nullopt);

// The replacement up to the rename: the temporary file is written, has the
// target's permission bits and is flushed. Dropping it uncommitted removes it.
class Replacement {
 public:
  static shell::Result<Replacement> prepare(const std::filesystem::path& target, std::string_view bytes);
  // Renames the temporary file over the target.
  std::optional<shell::Error> commit() &&;

 private:
  Replacement(TemporaryFile temporary, std::filesystem::path target);

  TemporaryFile temporary_;
  std::filesystem::path target_;
};

}  // namespace vessa::files
