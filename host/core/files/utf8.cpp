#include "core/files/utf8.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>

namespace vessa::files {

namespace {

constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// Length of the sequence led by `lead` and the allowed range of its second
// byte, which is where overlongs, surrogates and values past U+10FFFF show.
struct Lead {
  int length;
  unsigned char second_min, second_max;
};

Lead lead_of(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid sequence at `i`, or 0.
std::size_t sequence_at(const unsigned char* data, std::size_t size, std::size_t i) {
  if (data[i] < 0x80) return 1;
  Lead lead = lead_of(data[i]);
  if (lead.length == 0 || size - i < static_cast<std::size_t>(lead.length)) return 0;
  if (data[i + 1] < lead.second_min || data[i + 1] > lead.second_max) return 0;
  for (int k = 2; k < lead.length; ++k) {
    if (!is_continuation(data[i + k])) return 0;
  }
  return lead.length;
}

// The short texts: names, keys, small JSON values.
bool is_short_valid_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Text is mostly ASCII: skip it eight bytes at a time.
    if (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, sizeof word);
      if ((word & high_bits) == 0) {
        i += 8;
        continue;
      }
    }
    std::size_t length = sequence_at(data, size, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string displayable_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string shown;
  shown.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = sequence_at(data, bytes.size(), i);
    if (length == 0) {
      shown += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    shown.append(bytes.substr(i, length));
    i += length;
  }
  return shown;
}

// simdjson's validator checks the same strict rules with SIMD, chosen for the
// running CPU: a document is validated on every open and twice on every save.
// Short texts are checked here instead, as the call costs more than they do.
bool is_valid_utf8(std::string_view bytes) {
  if (bytes.size() < 64) return is_short_valid_utf8(bytes);
  return simdjson::validate_utf8(bytes.data(), bytes.size());
}

bool is_document_text(std::string_view bytes) {
  return bytes.find('\0') == std::string_view::npos && is_valid_utf8(bytes);
}

}  // namespace vessa::files
