/*
 * Tests open_documents and forget_document against real files, using a scripted open panel. Each
 * open queues the panel's answer, runs the command and gets back two lists. The files list holds
 * each file that was read, with its session id, name and untouched text. The errors list holds one
 * line per file that failed, giving its name and the reason. Sessions sit in the shared registry
 * under the resolved path, so opening the same file again reuses its session and first text, and
 * forgetting an id frees it for the next open.
 */
#include "core/files/open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Json;

// 8 MiB is 8 × 1024 × 1024 bytes, the largest file that opens; one byte more is refused.
const std::string eight_mib(8'388'608, 'a');

class OpenDocumentsTest : public FilesTest {
 protected:
  // Opens `chosen` through the scripted panel and returns the answer.
  shell::Answer open(std::vector<fs::path> chosen) {
    // The command itself takes no arguments, because the panel's queued answer supplies the paths.
    panels.open_answers.emplace_back(std::move(chosen));
    Call call;
    return files::open_documents(context, call);
  }
  Json open_ok(std::vector<fs::path> chosen) { return json_of(open(std::move(chosen))); }

  shell::Answer forget(Json id) {
    // The session id is the call's only argument.
    Call call{{std::move(id)}, {}};
    return files::forget_document(context, call);
  }

  fs::path file(const std::string& name, const std::string& bytes) {
    write_file(dir / name, bytes);
    return dir / name;
  }
};

Json opened(SessionId id, const std::string& name, const std::string& source) {
  return {{"id", id}, {"name", name}, {"source", source}};
}

TEST_F(OpenDocumentsTest, ShowsOneMultiFilePanelFilteredToTheTenDocumentTypes) {
  open_ok({});
  EXPECT_EQ(panels.open_calls, 1);
  EXPECT_EQ(panels.last_filter.name, "文稿");
  // The filter offers exactly these ten extensions, in this order.
  EXPECT_EQ(panels.last_filter.extensions,
            (std::vector<std::string>{"md", "markdown", "txt", "json", "jsonl", "ndjson", "yaml", "yml", "csv", "tsv"}));
}

TEST_F(OpenDocumentsTest, ADismissedPanelAnswersTwoEmptyListsAndChangesNoSession) {
  // An empty choice, as a dismissed panel gives, yields two empty lists.
  EXPECT_EQ(open_ok({}), (Json{{"files", Json::array()}, {"errors", Json::array()}}));
  EXPECT_TRUE(snapshot().empty());
}

TEST_F(OpenDocumentsTest, APanelThatFailsFailsTheCall) {
  panels.open_answers.emplace_back(shell::Error{"the window for the file panel is closed"});
  Call call;
  EXPECT_EQ(error_text(files::open_documents(context, call)), "the window for the file panel is closed");
}

TEST_F(OpenDocumentsTest, ReadsEachFileUnchangedOrReportsWhyInTheChosenOrder) {
  const std::string bom_crlf = "\xEF\xBB\xBF# 标题\r\nline\r\n";
  fs::create_directory(dir / "folder.md");
  // Successes and failures are listed apart, each in the order the files were chosen, and ids
  // count up from 1 over the successes only.
  auto answer = open_ok({
      file("NOTES.MD", "# notes\n"),
      file("data.Json", "{\"a\": 1}"),
      file("README", "x"),
      file(".md", "x"),
      file("a.markdown.bak", "x"),
      file("empty.txt", ""),
      file("bom.md", bom_crlf),
      file("nul.md", std::string("a\0b", 3)),
      file("latin1.txt", "caf\xE9"),
      file("limit.md", eight_mib),
      file("over.md", eight_mib + "a"),
      dir / "folder.md",
      dir / "missing.md",
  });
  // A byte order mark and CRLF endings pass through unchanged, and the file of exactly 8 MiB opens
  // while the one a byte longer does not.
  EXPECT_EQ(answer["files"], (Json{
                                 opened(1, "NOTES.MD", "# notes\n"),
                                 opened(2, "data.Json", "{\"a\": 1}"),
                                 opened(3, "empty.txt", ""),
                                 opened(4, "bom.md", bom_crlf),
                                 opened(5, "limit.md", eight_mib),
                             }));
  EXPECT_EQ(answer["errors"], (Json{
                                  "README（支持 Markdown、TXT、JSON、YAML、CSV 和 TSV）",
                                  ".md（支持 Markdown、TXT、JSON、YAML、CSV 和 TSV）",
                                  "a.markdown.bak（支持 Markdown、TXT、JSON、YAML、CSV 和 TSV）",
                                  "nul.md（需要 UTF-8 文本）",
                                  "latin1.txt（需要 UTF-8 文本）",
                                  "over.md（超过 8 MiB）",
                                  "folder.md（需要普通文件）",
                                  "missing.md（No such file or directory）",
                              }));
  auto sessions = snapshot();
  ASSERT_EQ(sessions.size(), 5u);
  EXPECT_EQ(sessions.at(4).path, dir / "bom.md");
  EXPECT_EQ(sessions.at(4).document.text(), bom_crlf);
}

TEST_F(OpenDocumentsTest, TheSameFileTwiceIsOneSessionThatKeepsItsSavedText) {
  auto path = file("a.md", "first");
  auto once = open_ok({path, path});
  // The same path twice in one choice gives the same id both times.
  EXPECT_EQ(once["files"], (Json{opened(1, "a.md", "first"), opened(1, "a.md", "first")}));

  write_file(path, "changed by another program");
  // Reopening returns the text read the first time, not what is now on disk.
  EXPECT_EQ(open_ok({path})["files"], Json{opened(1, "a.md", "first")});
  EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(OpenDocumentsTest, ALinkOpensTheTargetsSessionUnderTheLinksName) {
  auto target = file("real.md", "text");
  fs::create_directory(dir / "sub");
  fs::create_symlink(target, dir / "link.md");
  fs::create_directory_symlink(dir / "sub", dir / "sublink");
  fs::create_symlink("../real.md", dir / "sub" / "relative.md");

  // The link's own name is shown, but the session is bound to the target's path; a relative link
  // reached through a linked directory resolves to the same file and session.
  EXPECT_EQ(open_ok({dir / "link.md"})["files"], Json{opened(1, "link.md", "text")});
  EXPECT_EQ(snapshot().at(1).path, target);
  EXPECT_EQ(open_ok({target, dir / "sublink" / "relative.md"})["files"],
            (Json{opened(1, "real.md", "text"), opened(1, "relative.md", "text")}));
  EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(OpenDocumentsTest, TheExtensionIsJudgedOnTheChosenNameNotTheLinkTarget) {
  auto target = file("real.md", "text");
  fs::create_symlink(target, dir / "link");
  fs::create_symlink(dir / "plain", dir / "plain.md");
  write_file(dir / "plain", "text");
  // "link" has no extension although its target ends in .md, and "plain.md" passes although its
  // target has none.
  EXPECT_EQ(open_ok({dir / "link", dir / "plain.md"}),
            (Json{{"files", Json{opened(1, "plain.md", "text")}},
                  {"errors", Json{"link（支持 Markdown、TXT、JSON、YAML、CSV 和 TSV）"}}}));
}

TEST_F(OpenDocumentsTest, ANameThatIsNotUtf8FailsTheWholeCallButEarlierSessionsStay) {
  auto good = file("good.md", "g");
  auto bad = file("bad\xFF.md", "b");
  // Unlike the other failures, this one replaces the whole answer, but good.md, opened first,
  // keeps its session.
  EXPECT_EQ(error_text(open({good, bad})), "无法识别文件名");
  auto sessions = snapshot();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions.at(1).path, good);
}

// A session's path goes into the workspace file as text; one that is not
// UTF-8 would come back altered and bind the tab to a file that is not there.
TEST_F(OpenDocumentsTest, AFileWhosePathIsNotUtf8IsAnErrorEntryAndGetsNoSession) {
  fs::create_directory(dir / "\xFF");
  write_file(dir / "\xFF" / "notes.md", "inside");
  fs::create_symlink(dir / "\xFF" / "notes.md", dir / "link.md");
  fs::path plain = file("plain.md", "plain");
  // The link resolves to a path under that directory, so it fails in the same way as the direct
  // path, and only plain.md opens.
  EXPECT_EQ(open_ok({dir / "\xFF" / "notes.md", dir / "link.md", plain}),
            (Json{{"files", {opened(1, "plain.md", "plain")}},
                  {"errors", {"notes.md（文件路径需要是 UTF-8）", "link.md（文件路径需要是 UTF-8）"}}}));
  EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(OpenDocumentsTest, ForgettingFreesIdsForReuseAndAnUnknownIdIsNoError) {
  auto a = file("a.md", "a"), b = file("b.md", "b"), c = file("c.md", "c"), d = file("d.md", "d");
  open_ok({a, b});
  // Forgetting answers null, and the freed id 2 is the next one handed out.
  EXPECT_EQ(json_of(forget(2)), nullptr);
  EXPECT_EQ(open_ok({c})["files"], Json{opened(2, "c.md", "c")});

  // An id that was never issued is also answered with null.
  EXPECT_EQ(json_of(forget(77)), nullptr);
  EXPECT_EQ(json_of(forget(1)), nullptr);
  EXPECT_EQ(json_of(forget(2)), nullptr);
  EXPECT_TRUE(snapshot().empty());
  // With no sessions left, ids start again at 1.
  EXPECT_EQ(open_ok({d})["files"], Json{opened(1, "d.md", "d")});
  // A forgotten file is read afresh when opened again.
  write_file(a, "new a");
  // Id 1 now belongs to d.md, so the lowest free id, 2, goes to a.md, whose text is read again.
  EXPECT_EQ(open_ok({a})["files"], Json{opened(2, "a.md", "new a")});
}

TEST_F(OpenDocumentsTest, APoisonedRegistryFailsOpeningAndForgettingAfterThePanel) {
  poison();
  // The panel is still shown once before the registry failure ends the call.
  EXPECT_EQ(error_text(open({file("a.md", "a")})), "poisoned lock: another task failed inside");
  EXPECT_EQ(panels.open_calls, 1);
  EXPECT_EQ(error_text(forget(1)), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace vessa::test
