/*
 * Checks Document::replace, which swaps a byte range for new text. It does so only when the
 * caller's revision is current and the range lies on UTF-8 character boundaries within the text.
 * It answers the new revision or a ReplaceError, and the revision advances only when the bytes
 * really change. acknowledge_save records a saved revision that never goes backwards or past the
 * newest.
 */
#include "vessa/editor/document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vessa::editor {
namespace {

using Result = std::variant<std::uint64_t, ReplaceError>;

struct ReplaceCase {
  std::string name;
  std::string text;
  std::uint64_t expected_revision;
  std::size_t start, end;
  std::string replacement;
  Result result;
  std::string text_after;
};

TEST(Document, ReplaceChecksRevisionThenRangeThenBoundaries) {
  // Each character is three bytes, so only 0, 3 and 6 are boundaries.
  const std::string zh = "中文";  // two characters, six bytes
  // The revision check comes first, so a stale revision wins even over an inverted range.
  // Replacing bytes with identical ones, or an empty range with nothing, keeps revision 0.
  const std::vector<ReplaceCase> cases{
      {"insert into empty", "", 0, 0, 0, "abc", 1u, "abc"},
      {"stale revision", "abc", 1, 0, 0, "x", ReplaceError::StaleRevision, "abc"},
      {"stale wins over bad range", "abc", 1, 3, 1, "x", ReplaceError::StaleRevision, "abc"},
      {"end before start", zh, 0, 4, 2, "x", ReplaceError::InvalidRange, zh},
      {"start inside a character", zh, 0, 1, 3, "x", ReplaceError::InvalidRange, zh},
      {"end inside a character", zh, 0, 0, 4, "x", ReplaceError::InvalidRange, zh},
      {"end past the text", zh, 0, 3, 7, "x", ReplaceError::InvalidRange, zh},
      {"start past the text", zh, 0, 7, 7, "x", ReplaceError::InvalidRange, zh},
      {"second character", zh, 0, 3, 6, "字", 1u, "中字"},
      {"whole text", zh, 0, 0, 6, "", 1u, ""},
      {"same bytes keep the revision", zh, 0, 0, 3, "中", 0u, zh},
      {"empty range, empty replacement", zh, 0, 6, 6, "", 0u, zh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document document(c.text);
    EXPECT_EQ(document.replace(c.expected_revision, c.start, c.end, c.replacement), c.result);
    EXPECT_EQ(document.text(), c.text_after);
    // On error the revision stays at its starting 0; on success it equals the number answered.
    EXPECT_EQ(document.revision(), std::holds_alternative<std::uint64_t>(c.result) ? std::get<0>(c.result) : 0u);
  }
}

TEST(Document, RepeatedAndIdenticalReplacesCountOnlyRealChanges) {
  Document document;
  EXPECT_EQ(document.replace(0, 0, 0, "abc"), Result(1u));
  // The first change made the revision 1, so revision 0 is now stale.
  EXPECT_EQ(document.replace(0, 0, 0, "abc"), Result(ReplaceError::StaleRevision));
  // Rewriting "abc" with "abc" succeeds but keeps revision 1.
  EXPECT_EQ(document.replace(1, 0, 3, "abc"), Result(1u));
  EXPECT_EQ(document.revision(), 1u);
  EXPECT_EQ(document.replace(1, 3, 3, "d"), Result(2u));
  EXPECT_EQ(document.text(), "abcd");
  // Edits never move the saved revision.
  EXPECT_EQ(document.saved_revision(), 0u);
}

TEST(Document, AcknowledgeSaveMovesOnlyForwardAndNeverPastTheNewestRevision) {
  Document document;
  for (std::uint64_t r = 0; r < 3; ++r) ASSERT_EQ(document.replace(r, 0, 0, "x"), Result(r + 1));
  ASSERT_EQ(document.revision(), 3u);

  // 5 is past the newest revision, 3, so it is ignored.
  document.acknowledge_save(5);
  EXPECT_EQ(document.saved_revision(), 0u);
  document.acknowledge_save(3);
  EXPECT_EQ(document.saved_revision(), 3u);
  // Moving back from 3 to 2 is ignored as well.
  document.acknowledge_save(2);
  EXPECT_EQ(document.saved_revision(), 3u);
  document.acknowledge_save(3);
  EXPECT_EQ(document.saved_revision(), 3u);
}

}  // namespace
}  // namespace vessa::editor
