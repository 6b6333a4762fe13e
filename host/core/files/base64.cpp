/*
 * Decodes Base64 through a 256-entry lookup table, four characters at a time, then checks the
 * padded last group separately so that only canonical text is accepted.
 */
#include "core/files/base64.h"

#include <array>
#include <cstdint>

namespace vessa {

namespace {

// No alphabet value (0 to 63) has this bit, so one OR over a group's sextets detects any invalid
// character.
constexpr std::uint8_t invalid = 0x80;

constexpr std::array<std::uint8_t, 256> sextets = [] {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<std::uint8_t, 256> table{};
  table.fill(invalid);
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
  return table;
}();

std::uint8_t sextet(char c) { return sextets[static_cast<unsigned char>(c)]; }

std::size_t padding_of(std::string_view text) {
  if (text.empty() || text.back() != '=') return 0;
  return text[text.size() - 2] == '=' ? 2 : 1;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  const std::size_t padding = padding_of(text);
  const std::size_t full = text.size() - (padding ? 4 : 0);

  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 - padding);
  for (std::size_t i = 0; i < full; i += 4) {
    std::uint8_t a = sextet(text[i]), b = sextet(text[i + 1]), c = sextet(text[i + 2]), d = sextet(text[i + 3]);
    if ((a | b | c | d) & invalid) return std::nullopt;
    // Example: "TWFu" gives sextets 19, 22, 5 and 46, and the three shifts yield bytes 77, 97 and
    // 110; the char casts drop the bits above the eighth.
    bytes.push_back(static_cast<char>(a << 2 | b >> 4));
    bytes.push_back(static_cast<char>(b << 4 | c >> 2));
    bytes.push_back(static_cast<char>(c << 6 | d));
  }
  if (!padding) return bytes;

  // The padded last quantum: two or three data characters, then the "=" signs.
  std::uint8_t a = sextet(text[full]), b = sextet(text[full + 1]);
  std::uint8_t c = padding == 1 ? sextet(text[full + 2]) : 0;
  if ((a | b | c) & invalid) return std::nullopt;
  // The last data character carries bits that no output byte uses: 2 with one "=" and 4 with two.
  // They must be zero, so "TWE=" decodes but "TWF=" is refused.
  const std::uint8_t unused_bits = padding == 1 ? c & 0x03 : b & 0x0f;
  if (unused_bits) return std::nullopt;
  bytes.push_back(static_cast<char>(a << 2 | b >> 4));
  if (padding == 1) bytes.push_back(static_cast<char>(b << 4 | c >> 2));
  return bytes;
}

}  // namespace vessa
