#pragma once
// What a file's name says: its name, its extension and whether it is a document type.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace vessa::files {

// In the order the open panel lists them.
inline constexpr std::array<std::string_view, 10> accepted_extensions{
    "md", "markdown", "txt", "json", "jsonl", "ndjson", "yaml", "yml", "csv", "tsv"};

// The part of the last component after its last ".", ASCII letters lower-cased;
// nullopt when the component has no "." but a leading one, or the part is not UTF-8.
std::optional<std::string> extension(const std::filesystem::path& path);

// Fails with "支持 Markdown、TXT、JSON、YAML、CSV 和 TSV" unless the extension is accepted.
std::optional<shell::Error> validate_extension(const std::filesystem::path& path);

// Fails with "文件路径需要是 UTF-8" unless the whole path is valid UTF-8. Session
// paths go into the workspace file as JSON text and must come back byte for byte.
std::optional<shell::Error> validate_path_text(const std::filesystem::path& path);

// A file-name glob for names ending in "." and `extension` in any ASCII letter
// case, "md" → "*.[mM][dD]": the open panel's filter lists what the host accepts.
std::string any_case_glob(std::string_view extension);

// The last component as UTF-8 text; "无法识别文件名" for none ("/", "..") or non-UTF-8.
shell::Result<std::string> file_name(const std::filesystem::path& path);

}  // namespace vessa::files
