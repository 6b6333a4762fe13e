/*
 * Drives save_export through Dispatcher and command_table. The name and base64 text are checked
 * before the save panel opens. The panel is offered the name, and the chosen path must keep its
 * extension, be a regular file and not be open in a session. ScriptedDialogs answers with a preset
 * path and records what it was asked. TearDown requires that no .tmp-prefixed file remains.
 */
#include "core/files/export_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/app/dispatcher.h"
#include "fake_shell.h"

namespace vessa {
namespace {

namespace fs = std::filesystem;
using shell::Json;

// Standard padded base64, four characters for every three bytes; for example, the single byte 0x41
// gives "QQ==".
std::string encode_base64(std::string_view bytes) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups: 4 bytes reserve 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The unsigned char cast stops bytes such as 0xff from sign-extending into the upper bits of
    // group.
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    text += alphabet[group >> 18 & 63];
    text += alphabet[group >> 12 & 63];
    // A missing second or third byte puts '=' where its characters would go.
    text += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
    text += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
  }
  return text;
}

// The save panel as a script: the location it answers with, and what it was asked.
class ScriptedDialogs : public test::NoDialogs {
 public:
  shell::Result<std::optional<fs::path>> save_file(shell::Window&, std::string_view name) override {
    ++shown;
    suggested = name;
    return answer;
  }

  // By default the panel is dismissed, which it reports as an empty optional path.
  shell::Result<std::optional<fs::path>> answer = std::optional<fs::path>();
  int shown = 0;
  std::string suggested;
};

class PanelApp : public test::FakeApp {
 public:
  using FakeApp::FakeApp;
  shell::Dialogs& dialogs() override { return panel; }
  ScriptedDialogs panel;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, std::string_view bytes, fs::perms mode) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fs::permissions(path, mode);
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions(); }

class SaveExportTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so it needs a writable buffer, which then becomes dir.
    std::string pattern = (fs::temp_directory_path() / "vessa-export-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }

  // Whatever happened, no temporary file is left beside the target.
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp")) << entry.path();
    fs::remove_all(dir);
  }

  void choose(const fs::path& location) { app.panel.answer = std::optional<fs::path>(location); }

  shell::Answer save(const std::string& name, const std::string& base64) {
    test::Caller caller;
    dispatcher.dispatch(caller.call("save_export", Json{{"name", name}, {"base64", base64}}, &window));
    return caller.wait().answer;
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

  fs::path dir;
  test::FakeWindow window;
  PanelApp app{window};
  OpenFiles files;
  Runtime runtime;
  // Declared after the members it refers to, so those are built first.
  Dispatcher dispatcher{app, runtime, files, command_table()};
};

using test::error_text;

bool is_true(const shell::Answer& answer) {
  auto* json = std::get_if<Json>(&answer);
  return json && *json == true;
}

TEST_F(SaveExportTest, WritesTheBytesWhenTheChosenPathKeepsTheExtension) {
  // The explicit length 19 keeps the embedded NUL and the bytes after it.
  const std::string bytes("%PDF-1.7\n\0\xff\x80 binary", 19);
  // Extensions compare without regard to case and only the last one counts. A name that is only a
  // leading dot plus text has none, so ".profile" and "settings" agree.
  const std::vector<std::pair<std::string, std::string>> kept{
      {"report.PDF", "report.pdf"},   // case folded
      {"archive.tar.gz", "copy.gz"},  // only the last extension counts
      {"notes", "notes copy"},        // neither has one
      {".profile", "settings"},       // a leading dot alone is no extension
      {"图表.Docx", "另一个.dOCX"},
  };
  for (const auto& [proposed, chosen] : kept) {
    SCOPED_TRACE(proposed + " -> " + chosen);
    choose(dir / chosen);
    auto answer = save(proposed, encode_base64(bytes));
    ASSERT_TRUE(is_true(answer)) << error_text(answer);
    EXPECT_EQ(app.panel.suggested, proposed);
    EXPECT_EQ(read_file(dir / chosen), bytes);
    // A newly created file gets owner read and write only.
    EXPECT_EQ(mode_of(dir / chosen), fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(SaveExportTest, RefusesAChosenPathThatChangesTheExtensionAndWritesNothing) {
  // Each pair differs in extension; ".txt" as a whole name has none, while "notes.txt" has one.
  const std::vector<std::pair<std::string, std::string>> changed{
      {"report", "report.pdf"},           // one added
      {"report.docx", "report"},          // one dropped
      {"report.docx", "report.pdf"},      // one swapped
      {"archive.tar.gz", "archive.tar"},  // the outer one dropped
      {"notes.txt", ".txt"},              // a leading dot alone is no extension
  };
  for (const auto& [proposed, chosen] : changed) {
    SCOPED_TRACE(proposed + " -> " + chosen);
    choose(dir / chosen);
    EXPECT_EQ(error_text(save(proposed, "AAAA")), "保存时请保留导出文件的扩展名");
    // Refused before writing, so the directory stays empty.
    EXPECT_EQ(entries(), std::set<std::string>{});
  }
}

TEST_F(SaveExportTest, RefusesAFileThatASessionHasOpenAndLeavesItUntouched) {
  write_file(dir / "notes.md", "# mine", fs::perms::owner_read | fs::perms::owner_write);
  {
    auto locked = files.lock();
    // The lock on the open-file table is released at the end of this block, before the save runs.
    register_file(**locked, dir / "notes.md", "# mine");
  }
  // Reached through a different spelling of the same directory.
  choose(dir / "." / "notes.md");
  EXPECT_EQ(error_text(save("notes.md", encode_base64("exported"))), "目标已经在当前窗口中打开，请选择其他文件名");
  EXPECT_EQ(read_file(dir / "notes.md"), "# mine");
}

TEST_F(SaveExportTest, ReplacesAnExistingBinaryFileKeepingItsPermissionBits) {
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  // The existing file's mode bits survive replacement, and only old.pdf remains with no temporary
  // beside it.
  write_file(dir / "old.pdf", std::string("\x00\xfe old export", 13), mode);
  choose(dir / "old.pdf");
  ASSERT_TRUE(is_true(save("new.pdf", encode_base64("new export"))));
  EXPECT_EQ(read_file(dir / "old.pdf"), "new export");
  EXPECT_EQ(mode_of(dir / "old.pdf"), mode);
  EXPECT_EQ(entries(), std::set<std::string>{"old.pdf"});
}

TEST_F(SaveExportTest, RefusesADirectoryAsTheTarget) {
  fs::create_directory(dir / "folder.pdf");
  choose(dir / "folder.pdf");
  // A directory is refused even with the right extension, and it is left empty.
  EXPECT_EQ(error_text(save("report.pdf", "AAAA")), "目标需要是普通文件");
  EXPECT_TRUE(fs::is_empty(dir / "folder.pdf"));
}

TEST_F(SaveExportTest, EmptyDataWritesAnEmptyFile) {
  choose(dir / "empty.bin");
  // Empty text decodes to zero bytes, which still produces a file.
  ASSERT_TRUE(is_true(save("empty.bin", "")));
  EXPECT_TRUE(fs::exists(dir / "empty.bin"));
  EXPECT_EQ(fs::file_size(dir / "empty.bin"), 0u);
}

TEST_F(SaveExportTest, DataThatIsNotCanonicalBase64FailsBeforeThePanel) {
  // Whitespace, padding of the wrong length, nonzero leftover bits, letters outside the alphabet
  // and padding mid-text are all refused.
  for (const std::string base64 : {"Zm9v\nYmFy", "Zm9v YmFy", "Zm9vYg=", "QR==", "Zm9v-_==", "Zg==Zg=="}) {
    SCOPED_TRACE(base64);
    choose(dir / "out.bin");
    EXPECT_EQ(error_text(save("out.bin", base64)), "无法读取导出数据");
  }
  EXPECT_EQ(app.panel.shown, 0);
  EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST_F(SaveExportTest, ThirtyTwoMebibytesAreWrittenAndOneByteMoreIsRefused) {
  // Filled with varied bytes so a shifted or dropped byte would show. export_limit is 33,554,432
  // bytes, one fewer than the count below.
  std::string bytes(files::export_limit, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  choose(dir / "big.bin");
  ASSERT_TRUE(is_true(save("big.bin", encode_base64(bytes))));
  EXPECT_EQ(read_file(dir / "big.bin"), bytes);

  // 33,554,433 bytes encode to exactly the longest text allowed, so only the
  // decoded size refuses them.
  bytes.push_back('x');
  // 33,554,433 bytes make exactly 11,184,811 groups, or 44,739,244 characters. That is the same
  // length that 33,554,432 bytes round up to, so the length check passes it.
  std::string over = encode_base64(bytes);
  ASSERT_EQ(over.size(), files::export_base64_limit);
  choose(dir / "over.bin");
  EXPECT_EQ(error_text(save("over.bin", over)), "导出文件超过 32 MiB");
  // The count stays 1 from the first save, so the decoded-size refusal also comes before the
  // panel.
  EXPECT_EQ(app.panel.shown, 1);
  EXPECT_EQ(entries(), std::set<std::string>{"big.bin"});
}

// Judged by length alone: text that would not even decode gets the size message.
TEST_F(SaveExportTest, OverLongTextFailsBeforeDecoding) {
  choose(dir / "over.bin");
  // Four characters over the limit are refused on length alone, before decoding or the panel.
  EXPECT_EQ(error_text(save("over.bin", std::string(files::export_base64_limit + 4, '!'))), "导出文件超过 32 MiB");
  EXPECT_EQ(app.panel.shown, 0);
}

TEST_F(SaveExportTest, ANameThatIsNotABareFileNameFailsBeforeThePanel) {
  choose(dir / "report.pdf");
  // Paths with separators, dot names, the empty name and an embedded NUL are all refused.
  const std::vector<std::string> names{
      "a/report.pdf", "/report.pdf", "report.pdf/", "..", ".", "", std::string("a\0b", 3),
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_text(save(name, "AAAA")), "文件名无效");
  }
  EXPECT_EQ(app.panel.shown, 0);
  EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST_F(SaveExportTest, ADismissedPanelAnswersFalseAndWritesNothing) {
  auto answer = save("report.pdf", "AAAA");
  ASSERT_TRUE(std::holds_alternative<Json>(answer)) << error_text(answer);
  // A dismissed panel answers false rather than an error.
  EXPECT_EQ(std::get<Json>(answer), false);
  EXPECT_EQ(app.panel.shown, 1);
  EXPECT_EQ(entries(), std::set<std::string>{});
}

TEST_F(SaveExportTest, APanelFailureIsTheAnswer) {
  app.panel.answer = shell::Error{"the window for the file panel is closed"};
  // The panel's error text is passed back unchanged.
  EXPECT_EQ(error_text(save("report.pdf", "AAAA")), "the window for the file panel is closed");
}

}  // namespace
}  // namespace vessa
