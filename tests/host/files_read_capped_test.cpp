/*
 * Tests read_capped, which reads from a descriptor into a string or a byte buffer and stops at a
 * cap. Regular files with sizes around the 256 KiB read chunk show that the whole file comes back
 * when it fits, and only the first cap bytes when it does not. A pipe has no size to allocate
 * from, so it shows that reading to the end of input still works as the buffer grows.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files/system.h"
#include "files_fixture.h"

namespace vessa::files {
namespace {

// Bytes that differ from their neighbours, so a piece read to the wrong place shows.
std::string pattern_of(std::size_t size) {
  std::string bytes(size, '\0');
  // i=0 gives 'a', i=1 gives 'h' and i=26 gives 'a' again; the i/251 term shifts the cycle from
  // i=251 on, which gives 'q'.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

// Sizes around the reads' chunk (256 KiB) and caps at, above and below them.
TEST(ReadCapped, ReadsTheWholeFileOrTheFirstCapBytes) {
  constexpr std::size_t chunk = 262'144;
  struct Case {
    std::size_t size, cap;
  };
  const std::vector<Case> cases{
      {0, 1},
      {1, 2},
      {100, 101},
      {100, 100},
      {100, 50},
      {chunk - 1, chunk},
      {chunk, chunk + 1},
      {chunk + 1, chunk + 2},
      {chunk + 1, chunk},
      {3 * chunk + 5, 3 * chunk + 6},
      {3 * chunk + 5, chunk + 3},
      {3 * chunk + 5, 10 * chunk},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, cap " + std::to_string(c.cap));
    const std::string bytes = pattern_of(c.size);
    const auto path = dir.path() / "file";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // A cap at or above the size gives the whole file, and {100, 50} gives the first 50 bytes.
    const std::string expected = bytes.substr(0, c.cap);

    UniqueFd as_text(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    auto text = read_capped<std::string>(as_text.get(), c.cap);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, expected);

    UniqueFd as_bytes(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    auto data = read_capped<shell::Bytes>(as_bytes.get(), c.cap);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), expected);
  }
}

// A pipe reports no size: the buffer grows as the bytes come, chunks at a time.
TEST(ReadCapped, ReadsAPipeThatReportsNoSize) {
  for (std::size_t size : {std::size_t{0}, std::size_t{10}, std::size_t{1'000'003}}) {
    SCOPED_TRACE(size);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    UniqueFd reader(ends[0]);
    const std::string bytes = pattern_of(size);
    // The write end is moved into the thread and closed when the thread's function finishes, which
    // gives the reader its end of input; a separate writer is needed because a pipe holds only so
    // much at once.
    std::thread writer([&, fd = UniqueFd(ends[1])] {
      for (std::string_view rest = bytes; !rest.empty();) {
        ssize_t count = ::write(fd.get(), rest.data(), rest.size());
        if (count <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(count));
      }
    });
    // A cap one above the size lets the whole stream through.
    auto text = read_capped<std::string>(reader.get(), size + 1);
    writer.join();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, bytes);
  }
}

}  // namespace
}  // namespace vessa::files
