/*
 * Holds one document's text with a revision counter. replace first checks the caller's revision,
 * then that both byte offsets fall on UTF-8 character boundaries, and only then edits. A no-op
 * edit keeps the revision. acknowledge_save moves the saved mark only within the revisions it
 * knows.
 */
#include "vessa/editor/document.h"

#include <utility>

namespace vessa::editor {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

bool is_boundary(const std::string& text, std::size_t offset) {
  // The end of the text is a valid boundary; any offset beyond it is not.
  if (offset == text.size()) return true;
  return offset < text.size() && !is_continuation_byte(text[offset]);
}

}  // namespace

Document::Document(std::string text) : text_(std::move(text)) {}

std::variant<std::uint64_t, ReplaceError> Document::replace(std::uint64_t expected_revision, std::size_t start,
                                                            std::size_t end, std::string_view replacement) {
  if (expected_revision != revision_) return ReplaceError::StaleRevision;
  if (end < start) return ReplaceError::InvalidRange;
  if (!is_boundary(text_, start) || !is_boundary(text_, end)) return ReplaceError::InvalidRange;
  // Compares before replacing, so an identical replacement returns the current revision unbumped.
  if (std::string_view(text_).substr(start, end - start) == replacement) return revision_;
  text_.replace(start, end - start, replacement);
  return ++revision_;
}

void Document::acknowledge_save(std::uint64_t revision) {
  if (saved_revision_ <= revision && revision <= revision_) saved_revision_ = revision;
}

}  // namespace vessa::editor
