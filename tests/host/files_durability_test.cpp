// What reaches stable storage when a file is replaced: the temporary file's
// data before the rename, the directory holding the new name after it.
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/files/write.h"
#include "files_fixture.h"

namespace {

std::mutex flushed_mutex;
std::vector<std::string> flushed;  // what each fsync of this process named, in order

std::string named_by(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[4096];
  ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  return length < 0 ? "?" : std::string(target, static_cast<std::size_t>(length));
}

}  // namespace

// Every fsync of the test binary comes through here and is recorded.
extern "C" int fsync(int fd) {
  {
    std::lock_guard lock(flushed_mutex);
    flushed.push_back(named_by(fd));
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace vessa::test {
namespace {

std::vector<std::string> take_flushed() {
  std::lock_guard lock(flushed_mutex);
  return std::exchange(flushed, {});
}

bool is_temporary_in(const std::string& path, const fs::path& dir) {
  return fs::path(path).parent_path() == dir && fs::path(path).filename().string().starts_with(".tmp");
}

TEST(FilesDurability, EveryReplacementFlushesTheFileThenItsDirectory) {
  using Replace = std::function<void(const fs::path&)>;
  const std::pair<const char*, Replace> ways[] = {
      {"replace_file", [](const fs::path& target) { ASSERT_TRUE(files::replace_file(target, "new")); }},
      {"prepare and commit",
       [](const fs::path& target) {
         auto prepared = files::Replacement::prepare(target, "new");
         ASSERT_TRUE(prepared);
         ASSERT_FALSE(std::move(*prepared).commit());
       }},
  };
  for (const auto& [name, replace] : ways) {
    for (bool exists : {false, true}) {
      SCOPED_TRACE(std::string(name) + (exists ? " over a file" : " of a new file"));
      TempDir dir;
      if (exists) write_file(dir / "notes.md", "old");
      take_flushed();
      replace(dir / "notes.md");
      EXPECT_EQ(read_file(dir / "notes.md"), "new");
      auto seen = take_flushed();
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_TRUE(is_temporary_in(seen[0], dir.path())) << seen[0];
      EXPECT_EQ(seen[1], dir.path().string());
    }
  }
}

// Only the directory flush after a good rename goes unreported: a rename that
// fails is the caller's error, and leaves no temporary file behind.
TEST(FilesDurability, AFailedRenameIsReportedAndLeavesWhatWasThere) {
  TempDir dir;
  std::optional<shell::Error> failed;
  {
    auto prepared = files::Replacement::prepare(dir / "notes.md", "new");
    ASSERT_TRUE(prepared);
    // Something else takes the name meanwhile: a directory cannot be renamed over.
    fs::create_directory(dir / "notes.md");
    write_file(dir / "notes.md" / "inside.txt", "kept");
    take_flushed();
    failed = std::move(*prepared).commit();
  }
  ASSERT_TRUE(failed);
  EXPECT_NE(error_text(*failed).find("Is a directory"), std::string::npos) << error_text(*failed);
  EXPECT_EQ(read_file(dir / "notes.md" / "inside.txt"), "kept");
  for (const auto& entry : fs::directory_iterator(dir.path())) EXPECT_EQ(entry.path().filename(), "notes.md");
  EXPECT_TRUE(take_flushed().empty());
}

TEST(FilesDurability, FlushingADirectoryReportsWhatStandsInTheWay) {
  TempDir dir;
  write_file(dir / "plain.txt", "");
  EXPECT_FALSE(files::sync_directory(dir.path()));
  EXPECT_EQ(error_text(*files::sync_directory(dir / "missing")), "No such file or directory");
  EXPECT_EQ(error_text(*files::sync_directory(dir / "plain.txt")), "Not a directory");
}

}  // namespace
}  // namespace vessa::test
