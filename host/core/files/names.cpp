/*
 * Reads names and extensions from a path's raw bytes, checks UTF-8 where the text must come back
 * unchanged, and builds the letter-case globs that the open panel filters with.
 */
#include "core/files/names.h"

#include <algorithm>

#include "core/files/utf8.h"

namespace vessa::files {

namespace {

// The last component's bytes; nullopt for a root, an empty path and "." or "..".
std::optional<std::string> last_component(const std::filesystem::path& path) {
  // Uses the raw bytes, so the UTF-8 checks below see the name as stored.
  std::string name = path.filename().native();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> extension(const std::filesystem::path& path) {
  auto name = last_component(path);
  if (!name) return std::nullopt;
  auto dot = name->rfind('.');
  // A dot at position 0 marks a hidden name, not an extension: ".md" gives nullopt, "Notes.MD"
  // gives "md" and "a.tar.gz" gives "gz".
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string suffix = name->substr(dot + 1);
  if (!is_valid_utf8(suffix)) return std::nullopt;
  std::transform(suffix.begin(), suffix.end(), suffix.begin(), ascii_lower);
  return suffix;
}

std::optional<shell::Error> validate_extension(const std::filesystem::path& path) {
  auto suffix = extension(path);
  // A missing extension fails the same way as an unlisted one.
  if (suffix && std::ranges::find(accepted_extensions, *suffix) != accepted_extensions.end()) return std::nullopt;
  return shell::Error{"支持 Markdown、TXT、JSON、YAML、CSV 和 TSV"};
}

std::optional<shell::Error> validate_path_text(const std::filesystem::path& path) {
  if (is_valid_utf8(path.native())) return std::nullopt;
  return shell::Error{"文件路径需要是 UTF-8"};
}

std::string any_case_glob(std::string_view extension) {
  std::string glob = "*.";
  for (char c : extension) {
    char lower = ascii_lower(c);
    char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    // Only ASCII letters become bracket pairs; other characters, such as the 7 in "7z", are
    // copied, giving "*.7[zZ]".
    if (lower == upper) {
      glob += c;
    } else {
      glob += {'[', lower, upper, ']'};
    }
  }
  return glob;
}

shell::Result<std::string> file_name(const std::filesystem::path& path) {
  auto name = last_component(path);
  if (!name || !is_valid_utf8(*name)) return shell::Error{"无法识别文件名"};
  return std::move(*name);
}

}  // namespace vessa::files
