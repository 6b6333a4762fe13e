/*
 * Finds a compiled-in asset by exact path and inflates its gzip bytes with zlib in 64 KiB chunks.
 * Truncated input, trailing bytes or a zlib error throw std::runtime_error naming the asset.
 * InflateStream ties the zlib stream to a scope, so inflateEnd runs on every throw.
 */
#include "core/app/assets.h"

#include <zlib.h>

#include <stdexcept>

namespace vessa {

namespace {

// 15 window bits plus 16 tells zlib to expect a gzip header and trailer instead of a raw zlib
// stream.
constexpr int gzip_window_bits = 15 + 16;

struct InflateStream {
  z_stream stream{};
  InflateStream() {
    if (inflateInit2(&stream, gzip_window_bits) != Z_OK) throw std::runtime_error("zlib initialisation failed");
  }
  ~InflateStream() { inflateEnd(&stream); }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
};

[[noreturn]] void corrupt(const shell::Asset& asset, const char* reason) {
  // zlib may leave msg null; "bad data" stands in then.
  throw std::runtime_error("corrupt embedded asset " + std::string(asset.path) + ": " +
                           (reason ? reason : "bad data"));
}

}  // namespace

const shell::Asset* find_asset(const std::vector<shell::Asset>& assets, std::string_view path) {
  for (const auto& asset : assets) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

std::string inflate(const shell::Asset& asset) {
  InflateStream z;
  z.stream.next_in = const_cast<Bytef*>(asset.compressed);
  z.stream.avail_in = static_cast<uInt>(asset.compressed_size);

  std::string out;
  char chunk[64 * 1024];
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    z.stream.next_out = reinterpret_cast<Bytef*>(chunk);
    z.stream.avail_out = sizeof chunk;
    status = ::inflate(&z.stream, Z_NO_FLUSH);
    // With no input left and no stream end reached, the gzip data stopped early.
    if (status == Z_BUF_ERROR && z.stream.avail_in == 0) corrupt(asset, "truncated data");
    if (status != Z_OK && status != Z_STREAM_END) corrupt(asset, z.stream.msg);
    out.append(chunk, sizeof chunk - z.stream.avail_out);
  }
  // Bytes left after the gzip stream's end mean the stored size covers more than one stream.
  if (z.stream.avail_in != 0) corrupt(asset, "trailing data");
  return out;
}

}  // namespace vessa
