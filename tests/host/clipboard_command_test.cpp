/*
 * Checks copy_text through the real dispatcher and the fake app. Text up to files::copy_limit
 * bytes, including empty text and text at exactly the limit, lands on the fake clipboard with a
 * null answer. Text over the limit fails with the message and leaves the clipboard unchanged, as
 * does a clipboard that refuses.
 */
#include "core/files/clipboard_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/dispatcher.h"
#include "fake_shell.h"

namespace vessa {
namespace {

using shell::Json;

class CopyTextTest : public testing::Test {
 protected:
  // Through the real table: argument decoding and a synchronous answer included.
  shell::Answer copy(const std::string& text) {
    test::Caller caller;
    dispatcher.dispatch(caller.call("copy_text", Json{{"text", text}}, &window));
    // replied() is checked before wait(), so the answer must already be there when dispatch
    // returns. wait() alone would also pass for an answer given later.
    EXPECT_TRUE(caller.replied());
    return caller.wait().answer;
  }

  test::FakeWindow window;
  test::FakeApp app{window};
  OpenFiles files;
  Runtime runtime;
  Dispatcher dispatcher{app, runtime, files, command_table()};
};

using test::error_text;

TEST_F(CopyTextTest, PutsTheTextOnTheClipboardAndAnswersNull) {
  // Multibyte text with CRLF, empty text, and text at exactly the byte limit.
  const std::vector<std::string> texts{"汉字与 emoji 🚀\r\n第二行", "", std::string(files::copy_limit, 'x')};
  for (const auto& text : texts) {
    SCOPED_TRACE(text.size());
    auto answer = copy(text);
    ASSERT_TRUE(std::holds_alternative<Json>(answer)) << error_text(answer);
    EXPECT_EQ(std::get<Json>(answer), nullptr);
    EXPECT_EQ(app.clipboard, text);
  }
}

// The limit counts bytes: 2,796,203 three-byte characters are 8 MiB + 1.
TEST_F(CopyTextTest, OverTheLimitFailsAndLeavesTheClipboardAlone) {
  app.clipboard = "before";
  std::string over_in_chars;
  for (int i = 0; i < 2'796'203; ++i) over_in_chars += "字";
  for (const auto& text : std::vector<std::string>{std::string(files::copy_limit + 1, 'x'), over_in_chars}) {
    SCOPED_TRACE(text.size());
    // The clipboard is set to "before" first, so a partial or attempted write would show up here.
    EXPECT_EQ(error_text(copy(text)), "复制内容超过 8 MiB");
    EXPECT_EQ(app.clipboard, "before");
  }
}

TEST_F(CopyTextTest, ARefusingClipboardFailsWithTheMessage) {
  app.clipboard_refuses = true;
  EXPECT_EQ(error_text(copy("text")), "无法写入剪贴板");
}

}  // namespace
}  // namespace vessa
