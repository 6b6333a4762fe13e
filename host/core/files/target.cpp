/*
 * Checks a suggested file name, shows the save panel, and normalises the chosen path by resolving
 * its directory while leaving the last component as given.
 */
#include "core/files/target.h"

#include <system_error>

#include "core/files/utf8.h"

namespace vessa::files {

namespace {

// One path component and nothing else: no separator, not "." or "..", not
// empty, UTF-8, no NUL.
bool is_bare_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         is_document_text(name);
}

}  // namespace

shell::Result<std::filesystem::path> target_path(const std::filesystem::path& path) {
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) return shell::Error{"目标目录无效"};
  std::error_code error;
  // canonical requires the directory to exist and resolves ".." and links, so /home/u/../u/doc.txt
  // becomes /home/u/doc.txt.
  std::filesystem::path canonical = std::filesystem::canonical(directory, error);
  if (error) return shell::Error{error.message()};
  std::filesystem::path name = path.filename();
  // A path ending in a slash has an empty filename and is refused here.
  if (name.empty() || name == "." || name == "..") return shell::Error{"文件名无效"};
  return canonical / name;
}

shell::Result<std::optional<std::filesystem::path>> save_target(CallContext& context, std::string_view name) {
  if (!is_bare_file_name(name)) return shell::Error{"文件名无效"};
  return context.app.dialogs().save_file(context.window, name);
}

}  // namespace vessa::files
