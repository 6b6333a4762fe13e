/*
 * Checks the embedded asset table and the inflate routine. The first test looks up every path the
 * embedder produced for the fixture folder and checks its MIME type, and checks that inflating its
 * stored bytes gives back the fixture file read from disk. Lookup must match only the exact path.
 * Inflate is round-tripped on gzip data built here with zlib, and it must throw std::runtime_error
 * on damaged input.
 */
#include "core/app/assets.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/app/embedded_assets.h"

namespace vessa {
namespace {

// Reads in binary mode so the bytes compare exactly, with no newline translation. A missing
// fixture throws with its name instead of being compared as an empty string.
std::string read_fixture(std::string_view relative) {
  std::ifstream in(std::filesystem::path(VESSA_FIXTURE_ASSETS_DIR) / relative, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + std::string(relative));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A windowBits of 15 + 16 makes zlib write a gzip wrapper, not a bare zlib stream. The output is
// sized by deflateBound, so the one Z_FINISH call can finish the stream, and it is then cut down
// to total_out.
std::vector<std::uint8_t> gzip(const std::string& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&stream, data.size()));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

shell::Asset asset_of(const std::vector<std::uint8_t>& bytes) {
  return {"/app.js", "text/javascript; charset=utf-8", bytes.data(), bytes.size()};
}

// The table here is the embedder's output for tests/host/fixtures/assets.
TEST(EmbeddedAssets, EmbedderOutputServesEachFileWithItsTypeAndContent) {
  struct Expected {
    std::string_view path, mime_type, file;
  };
  const Expected expected[] = {
      {"/index.html", "text/html; charset=utf-8", "index.html"},
      {"/style.css", "text/css; charset=utf-8", "style.css"},
      {"/app.js", "text/javascript; charset=utf-8", "app.js"},
      {"/writing/LICENSES.txt", "text/plain; charset=utf-8", "writing/LICENSES.txt"},
  };
  const auto& assets = embedded_assets();
  // The size is asserted first, so an extra entry in the table fails the test even when every
  // expected path is found.
  ASSERT_EQ(assets.size(), std::size(expected));
  for (const auto& entry : expected) {
    SCOPED_TRACE(entry.path);
    const auto* asset = find_asset(assets, entry.path);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->mime_type, entry.mime_type);
    EXPECT_EQ(inflate(*asset), read_fixture(entry.file));
  }
}

TEST(EmbeddedAssets, LookupMatchesOnlyTheExactPath) {
  const auto& assets = embedded_assets();
  // Near misses that must all miss: wrong case, a dot segment, the root, empty, no leading slash,
  // a query string, a doubled slash, a path through "..", and a file name without its directory.
  for (auto path : {"/INDEX.html", "/index.html/..", "/", "", "index.html", "/index.html?x=1", "//index.html",
                    "/writing/../index.html", "/LICENSES.txt"}) {
    EXPECT_EQ(find_asset(assets, path), nullptr) << path;
  }
}

TEST(Inflate, RoundTripsLargeContent) {
  std::string content;
  // The i * 7919 % 100'003 term varies each line's text, so the input is not one repeated line.
  // The loop stops once the content reaches at least 300,000 bytes, multibyte characters included.
  for (int i = 0; content.size() < 300'000; ++i) content += "line " + std::to_string(i * 7919 % 100'003) + " 文\n";
  auto compressed = gzip(content);
  EXPECT_EQ(inflate(asset_of(compressed)), content);
}

TEST(Inflate, RejectsCorruptData) {
  auto valid = gzip("console.log('hello');");
  auto truncated = valid;
  // Damage cases: the last 6 bytes cut off the end of the gzip trailer, one byte inside the stream
  // is inverted, one byte follows the stream, the input is empty, and plain text has no gzip
  // header.
  truncated.resize(truncated.size() - 6);
  auto flipped = valid;
  flipped[12] ^= 0xff;
  auto trailing = valid;
  trailing.push_back(0);
  const std::vector<std::uint8_t> cases[] = {truncated, flipped, trailing, {}, {'n', 'o', 't', ' ', 'g', 'z'}};
  for (const auto& bytes : cases) {
    EXPECT_THROW(inflate(asset_of(bytes)), std::runtime_error) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace vessa
