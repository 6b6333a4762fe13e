/*
 * Tests opening the files handed to the app from outside, which are queued with hand_over and
 * taken by open_handed_files. One call drains every batch queued so far. Each path goes through
 * the same checks as a file chosen in a panel. Files that pass get a session and are listed under
 * files; each one that fails adds one entry under errors, in the order it was queued.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/open.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Json;

class HandedFilesTest : public FilesTest {
 protected:
  // The command takes no arguments, so an empty call is enough; json_of fails the test on an error
  // answer.
  Json open_handed() {
    Call call;
    return json_of(files::open_handed_files(context, call));
  }

  fs::path file(const std::string& name, const std::string& bytes) {
    write_file(dir / name, bytes);
    return dir / name;
  }
};

Json opened(SessionId id, const std::string& name, const std::string& source) {
  return {{"id", id}, {"name", name}, {"source", source}};
}

const Json nothing{{"files", Json::array()}, {"errors", Json::array()}};

TEST_F(HandedFilesTest, OpensEachFileWithTheOpenChecksAndReportsTheOthersOneByOne) {
  files.hand_over({file("a.md", "# A"), file("page.html", "<p>"), dir / "missing.md"});
  // Two batches queued before one call are both taken, and ids 1 and 2 span them.
  files.hand_over({shell::NonLocalFile{"sftp://host/notes.md"}, file("b.TXT", "b")});

  EXPECT_EQ(open_handed(), (Json{{"files", {opened(1, "a.md", "# A"), opened(2, "b.TXT", "b")}},
                                 {"errors",
                                  {"page.html（支持 Markdown、TXT、JSON、YAML、CSV 和 TSV）",
                                   "missing.md（No such file or directory）", "sftp://host/notes.md（不是本机文件）"}}}));
  auto sessions = snapshot();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions.at(1).path, dir / "a.md");
  EXPECT_EQ(sessions.at(2).path, dir / "b.TXT");
}

// Unlike a panel's choice, one unreadable name does not cost the files
// handed over with it.
TEST_F(HandedFilesTest, AFileWhoseNameIsNotUtf8FailsAloneShownWithReplacementCharacters) {
  auto bad = dir / "b\xFF.md";
  // The trailing slash leaves no last component, so that path also fails as an unreadable name
  // instead of failing the call.
  files.hand_over({file("a.md", "# A"), bad, dir / "folder/"});
  auto answer = open_handed();
  EXPECT_EQ(answer["files"], Json::array({opened(1, "a.md", "# A")}));
  ASSERT_EQ(answer["errors"].size(), 2u);
  EXPECT_EQ(answer["errors"][0], (dir / "b").string() + "\uFFFD.md（无法识别文件名）");
  EXPECT_EQ(answer["errors"][1], (dir / "folder/").string() + "（无法识别文件名）");
}

TEST_F(HandedFilesTest, TakingEmptiesTheQueue) {
  files.hand_over({file("a.md", "a")});
  EXPECT_EQ(open_handed()["files"].size(), 1u);
  // The second call finds nothing left and answers two empty lists, while the session from the
  // first call stays.
  EXPECT_EQ(open_handed(), nothing);
  EXPECT_TRUE(files.take_handed().empty());
  EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(HandedFilesTest, AFileThatIsAlreadyOpenKeepsItsSessionAndSavedText) {
  auto path = file("a.md", "first");
  files.hand_over({path});
  open_handed();
  write_file(path, "changed on disk");
  // Through another spelling of the same path, as a second launch may give it.
  files.hand_over({dir / "." / "a.md"});
  // The answer carries the text the session kept, not what is now on disk, and no second session
  // is made.
  EXPECT_EQ(open_handed(), (Json{{"files", {opened(1, "a.md", "first")}}, {"errors", Json::array()}}));
  EXPECT_EQ(snapshot().size(), 1u);
}

TEST_F(HandedFilesTest, AnUnusableRegistryFailsTheCall) {
  files.hand_over({file("a.md", "a")});
  poison();
  Call call;
  // The registry failure replaces the whole answer, with no per-file entries.
  EXPECT_EQ(error_text(files::open_handed_files(context, call)), poisoned_lock_text);
}

}  // namespace
}  // namespace vessa::test
