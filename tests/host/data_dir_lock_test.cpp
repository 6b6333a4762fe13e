/*
 * Checks DataDirLock::take, which returns the lock, a DataDirInUse naming the directory, or a
 * shell::Error. The lock is released when its holder leaves scope or its process dies, and a path
 * that cannot be created is an error.
 */
#include "core/app/data_dir_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <variant>

#include "files_fixture.h"

namespace vessa::test {
namespace {

// True only for a refusal because another holder has the directory; false on success and on error.
bool in_use(const std::variant<DataDirLock, DataDirInUse, shell::Error>& taken) {
  return std::holds_alternative<DataDirInUse>(taken);
}

TEST(DataDirLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  // The parent "not-yet" does not exist, so take must create the whole path before locking it.
  auto data_dir = dir / "not-yet" / "app.vessa.editor";  // made on the way
  {
    auto first = DataDirLock::take(data_dir);
    ASSERT_TRUE(std::holds_alternative<DataDirLock>(first));
    auto second = DataDirLock::take(data_dir);
    ASSERT_TRUE(in_use(second));
    EXPECT_EQ(std::get<DataDirInUse>(second).dir, data_dir);
  }
  // The first lock went out of scope above, so a new take must succeed.
  EXPECT_TRUE(std::holds_alternative<DataDirLock>(DataDirLock::take(data_dir)));
}

TEST(DataDirLock, AHolderThatIsKilledLetsGo) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child takes the lock, reports 'y' or 'n' through the pipe, then pauses forever, so only
  // the kill ends its hold.
  if (child == 0) {
    auto held = DataDirLock::take(dir.path());
    char taken = std::holds_alternative<DataDirLock>(held) ? 'y' : 'n';
    if (::write(ready[1], &taken, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char taken = 0;
  ASSERT_EQ(::read(ready[0], &taken, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(taken, 'y');

  // While the child holds the lock this process is refused; after the kill and reap it is free
  // with no unlock ever run.
  EXPECT_TRUE(in_use(DataDirLock::take(dir.path())));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(std::holds_alternative<DataDirLock>(DataDirLock::take(dir.path())));
}

TEST(DataDirLock, ADirectoryThatCannotBeMadeIsAnError) {
  TempDir dir;
  // A plain file sits where a directory is needed, so creating the path below it must fail.
  write_file(dir / "file", "");
  auto taken = DataDirLock::take(dir / "file" / "app.vessa.editor");
  ASSERT_TRUE(std::holds_alternative<shell::Error>(taken));
  EXPECT_FALSE(std::get<shell::Error>(taken).text.empty());
}

TEST(DataDirLock, TheRefusalNamesTheDirectory) {
  EXPECT_EQ(in_use_text("/home/u/.local/share/app.vessa.editor"),
            "Vessa Markdown 已在运行：数据目录 /home/u/.local/share/app.vessa.editor 正被另一个进程使用");
}

}  // namespace
}  // namespace vessa::test
