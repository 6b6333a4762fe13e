/*
 * Checks that media::prune removes an entry of the draft-media cache when its name is 64 lowercase
 * hex digits, it is not among the given ids, and its modification time lies at least 86,400 whole
 * seconds before the given now. The fixture makes the cache inside a temporary app data directory,
 * and the helpers stamp each entry's time relative to a fixed now, so no test depends on the
 * clock. Directories, links and names of other shapes show what prune leaves alone.
 */
#include "core/media/prune.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "files_fixture.h"

namespace vessa::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// A fixed instant passed to prune in place of the clock; every age below is measured from it.
const system_clock::time_point now = system_clock::time_point(1'700'000'000s);

// Sixty-four copies of one digit, so the name has the shape of an id.
std::string hex_id(char digit) { return std::string(64, digit); }

class MediaPruneTest : public testing::Test {
 protected:
  TempDir dir;
  FakeWindow window;
  FakeApp app{window, dir.path()};
  fs::path cache = dir / "draft-media";

  // Runs before each test, so every test begins with an empty cache directory.
  MediaPruneTest() { fs::create_directory(cache); }

  // An entry in the cache last modified `age` before `now`; links keep their own time.
  void modified_ago(const std::string& name, system_clock::duration age) {
    auto since_epoch = (now - age).time_since_epoch();
    // floor keeps the nanosecond remainder in 0 to 999,999,999 as timespec needs; for an age of
    // 86,400 s minus 1 ns the remainder is 1 ns.
    auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    struct timespec times[2];
    times[0] = times[1] = {seconds.count(), std::chrono::nanoseconds(since_epoch - seconds).count()};
    // Access and modification get the same time, AT_SYMLINK_NOFOLLOW stamps a link itself, and a
    // failure throws so no test runs on a wrong time.
    if (::utimensat(AT_FDCWD, (cache / name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      throw std::runtime_error("cannot set the time of " + name);
    }
  }
  void file_modified_ago(const std::string& name, system_clock::duration age) {
    write_file(cache / name, "bytes");
    modified_ago(name, age);
  }
  bool present(const std::string& name) const {
    // symlink_status does not follow links, so a link counts as present even when its target is
    // gone.
    return fs::symlink_status(cache / name).type() != fs::file_type::not_found;
  }
};

TEST_F(MediaPruneTest, RemovesUnreferencedFilesFromAWholeDayOld) {
  file_modified_ago(hex_id('1'), 86'399s);
  // 86,399 s stays and 86,400 s goes, so an entry exactly one day old is already old enough.
  file_modified_ago(hex_id('2'), 86'400s);
  file_modified_ago(hex_id('3'), 86'400s - 1ns);  // whole seconds only: still 86,399
  file_modified_ago(hex_id('4'), 400 * 24h);
  file_modified_ago(hex_id('5'), -1s);  // modified after now: no age to go by

  media::prune(app, {}, now);
  EXPECT_TRUE(present(hex_id('1')));
  EXPECT_FALSE(present(hex_id('2')));
  EXPECT_TRUE(present(hex_id('3')));
  EXPECT_FALSE(present(hex_id('4')));
  EXPECT_TRUE(present(hex_id('5')));
}

TEST_F(MediaPruneTest, KeepsReferencedFilesWhateverTheirAge) {
  file_modified_ago(hex_id('a'), 400 * 24h);
  file_modified_ago(hex_id('b'), 400 * 24h);
  // Duplicates and a string that is no id may appear in the list; 'a' is kept while 'b' still
  // goes.
  media::prune(app, {hex_id('a'), hex_id('a'), "not an id"}, now);
  EXPECT_TRUE(present(hex_id('a')));
  EXPECT_FALSE(present(hex_id('b')));
}

TEST_F(MediaPruneTest, TouchesOnlyEntriesNamedByAnId) {
  const std::vector<std::string> kept{".tmpAb3xYz", std::string(64, 'A'), hex_id('c').substr(1), hex_id('c') + ".png",
                                      "notes.txt"};
  for (const auto& name : kept) file_modified_ago(name, 400 * 24h);
  fs::create_directory(cache / hex_id('d'));  // cannot be removed as a file; left alone
  write_file(cache / hex_id('d') / "inside", "x");
  modified_ago(hex_id('d'), 400 * 24h);
  fs::create_symlink(dir / "target", cache / hex_id('e'));  // the link goes, never what it points to
  write_file(dir / "target", "x");
  modified_ago(hex_id('e'), 400 * 24h);

  media::prune(app, {}, now);
  for (const auto& name : kept) EXPECT_TRUE(present(name)) << name;
  EXPECT_TRUE(fs::exists(cache / hex_id('d') / "inside"));
  EXPECT_FALSE(present(hex_id('e')));
  EXPECT_TRUE(fs::exists(dir / "target"));
}

// With the cache gone, prune must not create it again.
TEST_F(MediaPruneTest, WithoutACacheDirectoryNothingHappens) {
  fs::remove(cache);
  media::prune(app, {}, now);
  EXPECT_FALSE(fs::exists(cache));
}

}  // namespace
}  // namespace vessa::test
