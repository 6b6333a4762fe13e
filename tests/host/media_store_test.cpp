/*
 * Checks the two draft-media commands: cache_draft_media stores a binary body in draft-media under
 * the app data directory, named by its 64-hex-digit hash, and read_draft_media returns a stored
 * file's bytes by that id. Caching takes 1 to 6 MiB and refuses new bytes that would take the
 * regular files directly in the cache past 128 MiB, though bytes already stored are accepted even
 * then. It leaves an existing copy untouched and does not replace a link or directory at its
 * target. Reading checks the id's shape before any file access, and checks the file's size but not
 * its hash. The last test drives both commands through the Dispatcher, as the page does.
 */
#include "core/media/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "core/app/dispatcher.h"
#include "core/files/system.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Bytes;
using shell::Json;

// 6 × 1,048,576 bytes, the largest attachment accepted.
constexpr std::size_t six_mib = 6'291'456;
// The id the store gives the five bytes "hello", as the first test shows.
const std::string hello_id = "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824";
// The error both cache-limit tests expect.
const std::string cache_full = "草稿附件缓存已达到 128 MiB，请先导出需要保留的附件";

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A regular file of `size` bytes that takes no disk space.
void sparse_file(const fs::path& path, off_t size) {
  // ftruncate grows the new file with a hole, so even 128 MiB costs no disk; a failed open or
  // resize throws, and UniqueFd closes the descriptor either way.
  files::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0 || ::ftruncate(fd.get(), size) != 0) throw std::runtime_error("cannot size " + path.string());
}

class MediaStoreTest : public testing::Test {
 protected:
  TempDir dir;
  FakeWindow window;
  FakeApp app{window, dir / "data" / "app.vessa.editor"};  // created by the first write
  OpenFiles files;
  Runtime runtime;
  CallContext context{app, window, runtime, files};
  // The same path the commands use, so the tests can look inside the cache directly.
  fs::path cache = app.data_dir() / "draft-media";

  shell::Answer cache_bytes(Bytes bytes) {
    // No JSON arguments; the bytes travel as the binary body.
    Call call{{}, std::move(bytes)};
    return media::cache_draft_media(context, call);
  }
  std::string cached_id(Bytes bytes) { return json_of(cache_bytes(std::move(bytes))).get<std::string>(); }

  shell::Answer read(const std::string& id) {
    // The id goes as the only JSON argument, with no body.
    Call call{{Json(id)}, {}};
    return media::read_draft_media(context, call);
  }

  std::vector<std::string> cache_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(cache)) names.push_back(entry.path().filename().string());
    // Sorted so comparisons do not depend on directory order.
    std::ranges::sort(names);
    return names;
  }
};

TEST_F(MediaStoreTest, StoresBytesUnderTheirHashAndReadsThemBack) {
  EXPECT_EQ(cached_id(bytes_of("hello")), hello_id);
  EXPECT_EQ(cache_names(), std::vector<std::string>{hello_id});
  EXPECT_EQ(read_file(cache / hello_id), "hello");
  EXPECT_EQ(std::get<Bytes>(read(hello_id)), bytes_of("hello"));
}

TEST_F(MediaStoreTest, SameBytesTwiceKeepOneUntouchedFile) {
  ASSERT_EQ(cached_id(bytes_of("hello")), hello_id);
  struct timespec old_times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  // Back-dates the file to 1,000,000,000 s; an unchanged time after the second call shows the file
  // was neither rewritten nor touched.
  ASSERT_EQ(::utimensat(AT_FDCWD, (cache / hello_id).c_str(), old_times, 0), 0);

  EXPECT_EQ(cached_id(bytes_of("hello")), hello_id);
  EXPECT_EQ(cache_names(), std::vector<std::string>{hello_id});
  struct stat info {};
  ASSERT_EQ(::stat((cache / hello_id).c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
}

TEST_F(MediaStoreTest, OneAttachmentHoldsOneToSixMebibytes) {
  const std::string too_big = "单个附件须在 6 MiB 以内";
  // Both the empty body and one byte over 6 MiB are refused with the same text.
  EXPECT_EQ(error_text(cache_bytes({})), too_big);
  EXPECT_EQ(error_text(cache_bytes(Bytes(six_mib + 1, 'x'))), too_big);
  EXPECT_FALSE(fs::exists(app.data_dir()));  // refused before anything is created

  std::string id = cached_id(Bytes(six_mib, 'x'));
  EXPECT_EQ(fs::file_size(cache / id), six_mib);
  EXPECT_EQ(std::get<Bytes>(read(id)).size(), six_mib);
}

TEST_F(MediaStoreTest, TheCacheHoldsAtMost128MebibytesOfRegularFiles) {
  fs::create_directories(cache);
  // 128 MiB is 134,217,728 bytes, so after 130,000,000 there is room for 4,217,728: one byte more
  // is refused, and exactly that much is stored.
  sparse_file(cache / "filler", 130'000'000);

  EXPECT_EQ(error_text(cache_bytes(Bytes(4'217'729, 'x'))), cache_full);
  EXPECT_EQ(cache_names(), std::vector<std::string>{"filler"});  // nothing written, no temporary left

  std::string id = cached_id(Bytes(4'217'728, 'x'));
  EXPECT_EQ(fs::file_size(cache / id), 4'217'728u);
}

TEST_F(MediaStoreTest, BytesAlreadyCachedAreAcceptedWhenTheCacheIsFull) {
  ASSERT_EQ(cached_id(bytes_of("hello")), hello_id);
  // With hello's 5 bytes the cache now holds exactly 134,217,728, so caching hello again succeeds
  // while one new byte would pass the limit.
  sparse_file(cache / "filler", 134'217'728 - 5);

  EXPECT_EQ(cached_id(bytes_of("hello")), hello_id);
  EXPECT_EQ(error_text(cache_bytes(bytes_of("x"))), cache_full);
}

TEST_F(MediaStoreTest, OnlyRegularFilesInTheCacheCountTowardsTheLimit) {
  fs::create_directories(cache);
  sparse_file(dir / "elsewhere", 134'217'728);
  fs::create_symlink(dir / "elsewhere", cache / "link");
  fs::create_directory(cache / "subdirectory");
  sparse_file(cache / "subdirectory" / "inside", 134'217'728);
  // Neither the link's 128 MiB target nor the file in the subdirectory counts, so 5 bytes fit.
  EXPECT_EQ(cached_id(bytes_of("hello")), hello_id);

  sparse_file(cache / ".tmpabcdef", 134'217'728 - 5 - 5);  // a crash's leftover counts
  // 134,217,718 plus hello's 5 is 134,217,723; six more bytes make 134,217,729, one past the
  // limit.
  EXPECT_EQ(error_text(cache_bytes(bytes_of("sixsix"))), cache_full);
}

TEST_F(MediaStoreTest, SomethingOtherThanARegularFileAtTheTargetIsNotReplaced) {
  fs::create_directories(cache);
  fs::create_symlink(dir / "nowhere", cache / hello_id);
  // Caching does not write through the link: the link stays and its target is never created.
  EXPECT_EQ(error_text(cache_bytes(bytes_of("hello"))), "目标需要是普通文件");
  EXPECT_TRUE(fs::is_symlink(cache / hello_id));
  EXPECT_FALSE(fs::exists(dir / "nowhere"));

  fs::remove(cache / hello_id);
  fs::create_directory(cache / hello_id);
  EXPECT_EQ(error_text(cache_bytes(bytes_of("hello"))), "目标需要是普通文件");
  EXPECT_EQ(cache_names(), std::vector<std::string>{hello_id});  // no temporary left
}

TEST_F(MediaStoreTest, ACacheDirectoryThatCannotBeCreatedFailsWithTheSystemText) {
  fs::create_directories(app.data_dir().parent_path());
  // A file where the data directory belongs makes creating the cache fail with ENOTDIR, whose
  // system text is passed on.
  write_file(app.data_dir(), "a file where the data directory belongs");
  EXPECT_EQ(error_text(cache_bytes(bytes_of("hello"))), files::system_text(ENOTDIR));
}

// Each of these ids names something readable if it were used as a path, so only
// a check made before any file access can refuse them all.
TEST_F(MediaStoreTest, AMalformedIdIsRefusedBeforeAnyFileAccess) {
  // Upper case is the only fault of this id.
  std::string upper = hello_id;
  std::ranges::transform(upper, upper.begin(), [](char c) { return std::toupper(c); });
  const std::vector<std::string> ids{
      upper, hello_id.substr(1), hello_id + "0", "g" + hello_id.substr(1), "../" + hello_id.substr(3), "",
  };
  fs::create_directories(cache);
  for (const auto& id : ids) {
    // The empty id names the cache directory itself, so there is nothing to write for it.
    if (!id.empty()) write_file(cache / id, "readable");
  }
  for (const auto& id : ids) EXPECT_EQ(error_text(read(id)), "附件标识无效") << id;
}

TEST_F(MediaStoreTest, AnAbsentAttachmentIsMissing) {
  // An absent cache directory, an absent file and a dangling link all read as missing.
  EXPECT_EQ(error_text(read(hello_id)), "草稿附件已缺失");  // no cache directory at all
  fs::create_directories(cache);
  EXPECT_EQ(error_text(read(hello_id)), "草稿附件已缺失");
  fs::create_symlink(dir / "nowhere", cache / hello_id);
  EXPECT_EQ(error_text(read(hello_id)), "草稿附件已缺失");
}

TEST_F(MediaStoreTest, ACachedFileOfTheWrongSizeIsRefused) {
  fs::create_directories(cache);
  // The same bounds as caching: 0 bytes and 6 MiB plus one are both refused.
  sparse_file(cache / hello_id, 0);
  EXPECT_EQ(error_text(read(hello_id)), "草稿附件大小无效");
  sparse_file(cache / hello_id, six_mib + 1);
  EXPECT_EQ(error_text(read(hello_id)), "草稿附件大小无效");
}

TEST_F(MediaStoreTest, ReadingTrustsTheFileWithoutHashingItAgain) {
  fs::create_directories(cache);
  write_file(cache / hello_id, "not hello");
  // The file no longer matches its id, yet its bytes come back.
  EXPECT_EQ(std::get<Bytes>(read(hello_id)), bytes_of("not hello"));
}

TEST_F(MediaStoreTest, ADirectoryAtTheIdFailsWithTheSystemText) {
  fs::create_directories(cache / hello_id);
  EXPECT_EQ(error_text(read(hello_id)), files::system_text(EISDIR));
}

// The page's path: a binary body answered at once on the calling thread, the
// read answered later as bytes, and a JSON body refused.
TEST_F(MediaStoreTest, ThePageCachesAndReadsThroughTheDispatcher) {
  Dispatcher dispatcher(app, runtime, files, command_table());

  Caller cache_call;
  // The binary body goes straight to the command, and the reply arrives before dispatch returns,
  // on this thread.
  dispatcher.dispatch(cache_call.call("cache_draft_media", bytes_of("hello"), &window));
  ASSERT_TRUE(cache_call.replied());
  EXPECT_EQ(cache_call.wait().thread, std::this_thread::get_id());
  EXPECT_EQ(json_of(cache_call.wait().answer), Json(hello_id));

  Caller read_call;
  // The read takes its id as an object field; wait blocks until the reply comes from another
  // thread.
  dispatcher.dispatch(read_call.call("read_draft_media", Json{{"id", hello_id}}, &window));
  EXPECT_EQ(std::get<Bytes>(read_call.wait().answer), bytes_of("hello"));
  EXPECT_NE(read_call.wait().thread, std::this_thread::get_id());

  Caller json_call;
  // Bytes sent as a JSON list instead of a binary body are refused.
  dispatcher.dispatch(json_call.call("cache_draft_media", Json{{"bytes", Json::array({1, 2, 3})}}, &window));
  EXPECT_EQ(error_text(json_call.wait().answer), "附件数据无效");
}

}  // namespace
}  // namespace vessa::test
