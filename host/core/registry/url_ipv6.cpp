/*
 * Parses the text inside an IPv6 URL host into eight 16-bit pieces and writes them back as text.
 * parse_pieces fills the pieces left to right, notes where "::" appeared, and hands a dotted tail
 * to parse_ipv4_tail. It then moves the pieces after "::" to the end. serialize prints them in
 * lower-case hex, with the first longest zero run compressed.
 */
#include "core/registry/url_ipv6.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vessa::registry {

namespace {

using Address = std::array<std::uint16_t, 8>;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An embedded dotted IPv4 tail ("::ffff:1.2.3.4"), filling two pieces.
bool parse_ipv4_tail(std::string_view text, std::size_t& at, Address& address, std::size_t& piece) {
  // The tail fills two pieces, so it must start at piece 6 or earlier.
  if (piece > 6) return false;
  int numbers_seen = 0;
  while (at < text.size()) {
    if (numbers_seen > 0) {
      if (text[at] != '.' || numbers_seen >= 4) return false;
      ++at;
    }
    if (at >= text.size() || !is_digit(text[at])) return false;
    int value = -1;
    for (; at < text.size() && is_digit(text[at]); ++at) {
      // A digit after a leading 0 is refused: "01" fails, while "0" passes.
      if (value == 0) return false;  // no leading zeros
      value = (value < 0 ? 0 : value * 10) + (text[at] - '0');
      if (value > 255) return false;
    }
    // Two numbers make one piece, the first as its high byte: "1.2" gives 0x0102.
    address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece;
  }
  return numbers_seen == 4;
}

std::optional<Address> parse_pieces(std::string_view text) {
  Address address{};
  std::size_t piece = 0, at = 0;
  std::optional<std::size_t> compress;
  if (text.starts_with(':')) {
    if (!text.starts_with("::")) return std::nullopt;
    at = 2;
    // The "::" takes a piece of its own, so it always stands for at least one zero piece.
    compress = ++piece;
  }
  while (at < text.size()) {
    if (piece == 8) return std::nullopt;
    if (text[at] == ':') {
      if (compress) return std::nullopt;
      ++at;
      compress = ++piece;
      continue;
    }
    std::uint16_t value = 0;
    std::size_t length = 0;
    for (; length < 4 && at < text.size() && hex_digit(text[at]) >= 0; ++length, ++at) {
      value = static_cast<std::uint16_t>(value * 16 + hex_digit(text[at]));
    }
    if (at < text.size() && text[at] == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read belong to the IPv4 tail, so parsing rewinds to their start.
      at -= length;
      if (!parse_ipv4_tail(text, at, address, piece)) return std::nullopt;
      break;
    }
    if (at < text.size() && text[at] == ':') {
      // A lone trailing colon, as in "1:", is refused.
      if (++at == text.size()) return std::nullopt;
    } else if (at < text.size()) {
      // A fifth hex digit or any other character ends up here, so "12345" is refused.
      return std::nullopt;
    }
    address[piece++] = value;
  }
  if (compress) {
    // Move the pieces after "::" to the end.
    std::size_t swaps = piece - *compress;
    // Example: "1::2:3" leaves 1, 0, 2, 3 in pieces 0 to 3, with compress 2. Two swaps move 3 to
    // piece 7 and 2 to piece 6, leaving zeros between.
    for (std::size_t last = 7; last != 0 && swaps > 0; --last, --swaps) {
      std::swap(address[last], address[*compress + swaps - 1]);
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize(const Address& address) {
  // The first longest run of two or more zero pieces becomes "::".
  std::size_t best = 8, best_length = 1;
  for (std::size_t start = 0; start < 8;) {
    std::size_t end = start;
    while (end < 8 && address[end] == 0) ++end;
    if (end - start > best_length) {
      best = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best) {
      // Away from the start, the previous piece already ended with ':', so one more colon makes
      // "::".
      text += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    std::string piece;
    for (std::uint16_t value = address[i]; value != 0 || piece.empty(); value >>= 4) {
      piece.insert(0, 1, hex[value & 0xf]);
    }
    text += piece;
    if (i != 7) text += ':';
  }
  return text + "]";
}

}  // namespace

std::optional<std::string> parse_ipv6(std::string_view text) {
  auto address = parse_pieces(text);
  if (!address) return std::nullopt;
  return serialize(*address);
}

}  // namespace vessa::registry
