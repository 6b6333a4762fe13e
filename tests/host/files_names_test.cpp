/*
 * Pins down the name helpers that the file commands rely on. It covers how an extension is taken
 * from a path, which extensions pass the document-type check, and the case-folding globs given to
 * the open panel's filter. It also covers how a file name and a save target are derived, and the
 * UTF-8 and document-text checks. The glob test ties the filter to the check by matching each
 * accepted glob with fnmatch and comparing the result with validate_extension, name by name.
 */
#include "core/files/names.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/files/target.h"
#include "core/files/utf8.h"

namespace vessa::files {
namespace {

// The error text for a type that is not accepted, compared in full below.
const std::string unsupported = "支持 Markdown、TXT、JSON、YAML、CSV 和 TSV";

TEST(FileNames, ExtensionIsTheLastDottedPartOfTheLastComponentLowerCased) {
  struct Case {
    std::string path;
    std::optional<std::string> extension;
  };
  // A name that is only a dot and a word, as in ".md", is hidden and has no extension, but "..md"
  // still has "md" after its last dot; "a." has an empty extension rather than none.
  const std::vector<Case> cases{
      {"NOTES.MD", "md"},
      {"/a/b/data.Json", "json"},
      {"archive.tar.GZ", "gz"},
      {"a.markdown.bak", "bak"},
      {"README", std::nullopt},
      {".md", std::nullopt},
      {"..md", "md"},
      {"a.", ""},
      {"dir.md/file", std::nullopt},
      {"/", std::nullopt},
      {"a/..", std::nullopt},
      {"x.\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // only ASCII letters fold
      {"x.m\xFF", std::nullopt},                      // not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(extension(c.path), c.extension);
  }
}

TEST(FileNames, ValidateExtensionAcceptsExactlyTheTenDocumentTypes) {
  for (auto accepted : accepted_extensions) {
    EXPECT_FALSE(validate_extension("doc." + std::string(accepted))) << accepted;
  }
  for (auto path : {"NOTES.MD", "data.Json", "list.NDJSON"}) EXPECT_FALSE(validate_extension(path)) << path;
  // Each of these fails: no extension, a hidden name, an accepted type that is not the last part,
  // an unlisted type, types that differ by an extra letter or a space, and bytes that are not
  // UTF-8.
  for (auto path : {"README", ".md", "a.markdown.bak", "notes.rtf", "a.", "a.mdx", "a. md", "a.m\xFF"}) {
    auto error = validate_extension(path);
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(error->text, unsupported);
  }
}

TEST(FileNames, AnyCaseGlobFoldsEveryLetterAndKeepsTheRest) {
  // Each ASCII letter becomes a bracket holding its lower and upper case, so "md" gives
  // "*.[mM][dD]"; the digit in "7z" stays as it is.
  EXPECT_EQ(any_case_glob("md"), "*.[mM][dD]");
  EXPECT_EQ(any_case_glob("JSONL"), "*.[jJ][sS][oO][nN][lL]");
  EXPECT_EQ(any_case_glob("7z"), "*.7[zZ]");
}

// The open panel's filter shows a file exactly when opening it passes the
// extension check (fnmatch reads these globs the way GTK's filter does).
TEST(FileNames, PanelFilterGlobsMatchWhatTheHostAccepts) {
  auto filtered = [](const std::string& name) {
    return std::ranges::any_of(accepted_extensions, [&](std::string_view extension) {
      return ::fnmatch(any_case_glob(extension).c_str(), name.c_str(), 0) == 0;
    });
  };
  for (std::string name : {"Notes.Md", "data.Json", "NOTES.MD", "list.NdJson", "a.YML", "table.Tsv", "x.markdown",
                           "README", "a.markdown.bak", "notes.rtf", "a.mdx", "a.md.", "a.json5", "md"}) {
    // A name the filter shows must pass the check, and a name it hides must fail; "a.md." has an
    // empty last part and "md" has no dot, so both fail on each side.
    EXPECT_EQ(filtered(name), !validate_extension(name)) << name;
  }
}

TEST(FileNames, FileNameIsTheLastComponentWhenThereIsOneInUtf8) {
  EXPECT_EQ(*file_name("/a/b/笔记.md"), "笔记.md");
  EXPECT_EQ(*file_name(".md"), ".md");
  // A root, an empty path, and paths ending in ".." or "." have no last component; the last path
  // has one, but it is not valid UTF-8.
  for (auto path : {"/", "", "a/..", "a/.", "/a/\xC3(.md"}) {
    auto name = file_name(path);
    ASSERT_FALSE(name) << path;
    EXPECT_EQ(name.error().text, "无法识别文件名");
  }
}

TEST(FileNames, TargetPathResolvesTheDirectoryButNotTheLastComponent) {
  auto resolved = target_path("/tmp/../tmp/./link.md");
  ASSERT_TRUE(resolved);
  // The ".." and "." in the directory part are resolved through canonical, while "link.md" is kept
  // as given even though it does not exist.
  EXPECT_EQ(*resolved, std::filesystem::canonical("/tmp") / "link.md");

  struct Case {
    std::string path, error;
  };
  // A relative name has no usable directory, a trailing slash or ".." leaves no file name, and a
  // missing directory gives the system's own error text.
  const std::vector<Case> failures{
      {"a.md", "目标目录无效"},
      {"/tmp/", "文件名无效"},
      {"/tmp/..", "文件名无效"},
      {"/no-such-dir-for-vessa/a.md", "No such file or directory"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.path);
    auto result = target_path(c.path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.error);
  }
}

TEST(Utf8, AcceptsShortestFormsUpToU10FFFFAndNothingElse) {
  struct Case {
    std::string name, bytes;
    bool valid;
  };
  const std::vector<Case> cases{
      {"empty", "", true},
      {"ascii longer than a word", "hello, world and more", true},
      {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true},
      {"byte order mark", "\xEF\xBB\xBF# title", true},
      {"largest scalar U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates U+D7FF", "\xED\x9F\xBF", true},
      {"first after surrogates U+E000", "\xEE\x80\x80", true},
      {"lone continuation", "abc\x80", false},
      {"overlong two bytes C0", "\xC0\xAF", false},
      {"overlong two bytes C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"surrogate U+D800", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"truncated at the end", "abcdefgh\xE4\xB8", false},
      {"bad third byte", "\xE4\xB8z", false},
      {"Latin-1", "caf\xE9 au lait", false},
      {"invalid right after an ASCII word", "12345678\xFF", false},
  };
  // Behind ASCII runs of many lengths, so each sequence also sits across the
  // boundaries of the blocks a vectorised check works in.
  for (const auto& c : cases) {
    // These lengths fall on both sides of 8, 16, 32, 64 and 128, so each sequence starts just
    // before, at, and just after a block edge.
    for (std::size_t run : {0, 1, 7, 8, 15, 16, 31, 32, 62, 63, 64, 65, 127, 128}) {
      SCOPED_TRACE(c.name + " after " + std::to_string(run) + " ASCII bytes");
      std::string bytes = std::string(run, 'a') + c.bytes;
      EXPECT_EQ(is_valid_utf8(bytes), c.valid);
      EXPECT_EQ(is_document_text(bytes), c.valid);
    }
  }
  // A NUL byte is valid UTF-8, but is_document_text refuses it, whether it follows plain ASCII or
  // comes right after a multi-byte character.
  EXPECT_TRUE(is_valid_utf8(std::string("a\0b", 3)));
  for (std::size_t run : {0, 1, 7, 8, 31, 32, 63, 64, 65}) {
    SCOPED_TRACE(run);
    EXPECT_FALSE(is_document_text(std::string(run, 'a') + std::string("\0b", 2)));
    EXPECT_FALSE(is_document_text(std::string(run, 'a') + "\xE4\xB8\xAD" + std::string(1, '\0')));
  }
}

}  // namespace
}  // namespace vessa::files
