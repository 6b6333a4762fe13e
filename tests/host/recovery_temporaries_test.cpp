/*
 * Tests remove_stale_temporaries, which deletes leftovers from one directory. It removes only
 * regular files named ".tmp" plus exactly six ASCII letters or digits. It never follows links or
 * enters subdirectories, including draft-media, and does nothing when the directory is absent.
 */
#include "core/recovery/temporaries.h"

#include <gtest/gtest.h>

#include <string>

#include "files_fixture.h"

namespace vessa::test {
namespace {

TEST(RemoveStaleTemporaries, RemovesOnlyRegularFilesNamedLikeAReplacementsTemporary) {
  struct Case {
    std::string name;
    bool removed;
  };
  // The prefix must be a lowercase ".tmp" at the very start, followed by exactly six ASCII letters
  // or digits.
  const Case cases[] = {
      {".tmpAbC019", true},         {".tmpzzzzzz", true},
      {".tmp000000", true},         {".tmpAbC01", false},       // five characters
      {".tmpAbC0199", false},                                   // seven
      {".tmpAbC-19", false},                                    // not a letter or digit
      {".tmpAbC 19", false},        {".tmpAbC\u00e91", false},  // six bytes, but not six ASCII characters
      {".TMPAbC019", false},        {"tmpAbC0190", false},
      {"x.tmpAbC019", false},       {".tmp", false},
      {"workspace-v1.json", false}, {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", false},
  };
  TempDir dir;
  for (const auto& c : cases) write_file(dir / c.name, "left");

  recovery::remove_stale_temporaries(dir.path());

  for (const auto& c : cases) {
    // symlink_status looks at the entry itself, so a link counts as present even when its target
    // is not.
    EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.name;
  }
}

TEST(RemoveStaleTemporaries, LeavesLinksDirectoriesAndTheMediaFolderAlone) {
  TempDir dir;
  TempDir elsewhere;
  write_file(elsewhere / ".tmpTarget", "not ours");
  write_file(elsewhere / "dir-target", "not ours");
  // Links and a directory carry matching names, so only their type keeps them, and their targets
  // must stay untouched.
  fs::create_symlink(elsewhere / ".tmpTarget", dir / ".tmpLink01");
  fs::create_directory_symlink(elsewhere.path(), dir / ".tmpLink02");
  fs::create_symlink(dir / ".tmpGone00", dir / ".tmpDangle");
  fs::create_directory(dir / ".tmpDir001");
  write_file(dir / ".tmpDir001" / ".tmpInside", "nested");
  fs::create_directory(dir / "draft-media");
  write_file(dir / "draft-media" / ".tmpMedia1", "in flight");
  write_file(dir / ".tmpStale1", "stale");

  recovery::remove_stale_temporaries(dir.path());

  EXPECT_FALSE(fs::exists(dir / ".tmpStale1"));
  EXPECT_TRUE(fs::is_symlink(dir / ".tmpLink01"));
  EXPECT_TRUE(fs::is_symlink(dir / ".tmpLink02"));
  EXPECT_TRUE(fs::is_symlink(dir / ".tmpDangle"));
  EXPECT_EQ(read_file(elsewhere / ".tmpTarget"), "not ours");
  EXPECT_EQ(read_file(elsewhere / "dir-target"), "not ours");
  EXPECT_EQ(read_file(dir / ".tmpDir001" / ".tmpInside"), "nested");
  EXPECT_EQ(read_file(dir / "draft-media" / ".tmpMedia1"), "in flight");
}

// A missing directory, a path under a file and a path that is a file all return without throwing,
// and the file stays.
TEST(RemoveStaleTemporaries, AMissingDirectoryIsNotAnError) {
  TempDir dir;
  write_file(dir / "file", "");
  recovery::remove_stale_temporaries(dir / "never-created");
  recovery::remove_stale_temporaries(dir / "file" / "under-a-file");
  recovery::remove_stale_temporaries(dir / "file");
  EXPECT_TRUE(fs::exists(dir / "file"));
}

}  // namespace
}  // namespace vessa::test
