#pragma once
// Strict UTF-8 checks for document text and file names.
#include <string>
#include <string_view>

namespace vessa::files {

// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Valid UTF-8 without a NUL byte: what a document file may hold.
bool is_document_text(std::string_view bytes);

// `bytes` with every byte that is not part of a valid sequence shown as U+FFFD:
// for naming a file in a message, never for finding it again.
std::string displayable_utf8(std::string_view bytes);

}  // namespace vessa::files
