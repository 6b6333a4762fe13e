#pragma once
// One document's text with a change counter and the revision known to be on disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vessa::editor {

enum class ReplaceError { StaleRevision, InvalidRange };

class Document {
 public:
  explicit Document(std::string text = {});

  // Replaces the bytes [start, end) when `expected_revision` is current and both
  // offsets sit on character boundaries. A replacement that changes nothing
  // keeps the revision; any other grows it by one.
  std::variant<std::uint64_t, ReplaceError> replace(std::uint64_t expected_revision, std::size_t start,
                                                    std::size_t end, std::string_view replacement);
  // Moves the saved mark to `revision` if that lies between the mark and the newest revision.
  void acknowledge_save(std::uint64_t revision);

  const std::string& text() const { return text_; }
  std::uint64_t revision() const { return revision_; }
  std::uint64_t saved_revision() const { return saved_revision_; }

 private:
  std::string text_;
  std::uint64_t revision_ = 0;
  std::uint64_t saved_revision_ = 0;
};

}  // namespace vessa::editor
