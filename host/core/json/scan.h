#pragma once
// The byte scans shared by the JSON reader and writer. Long strings are checked
// a word of eight bytes at a time; only the bytes that need attention (quote,
// backslash, control bytes, the start of a multibyte sequence) stop the scan.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vessa::json_scan {

static_assert(std::endian::native == std::endian::little, "the scans take the first match from the low byte");

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

inline std::uint64_t load(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline void store(char* p, std::uint64_t word) { std::memcpy(p, &word, sizeof word); }

// High bit set in the bytes equal to `byte`. Exact up to the first match; a
// borrow may flag later bytes, so only the lowest flag counts.
inline std::uint64_t equal_to(std::uint64_t word, char byte) {
  std::uint64_t difference = word ^ (ones * static_cast<unsigned char>(byte));
  return (difference - ones) & ~difference & highs;
}

// Flags the bytes JSON escapes: '"', '\\' and control bytes below 0x20, lowest flag exact.
inline std::uint64_t escapes(std::uint64_t word) {
  std::uint64_t control = (word - ones * 0x20) & ~word & highs;
  return equal_to(word, '"') | equal_to(word, '\\') | control;
}

// The escaped bytes and those from 0x80 up, lowest flag exact.
inline std::uint64_t stops(std::uint64_t word) { return escapes(word) | (word & highs); }

// Index of the first flagged byte; `flags` must not be 0.
inline int first(std::uint64_t flags) { return std::countr_zero(flags) / 8; }

inline bool is_special(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// Length of a UTF-8 sequence by its lead byte, and the range of its second
// byte, which is where overlongs, surrogates and values past U+10FFFF show.
struct Lead {
  std::uint8_t length = 0;
  std::uint8_t second_min = 0, second_max = 0;
};

inline constexpr std::array<Lead, 256> leads = [] {
  std::array<Lead, 256> table{};
  for (int c = 0xC2; c <= 0xDF; ++c) table[c] = {2, 0x80, 0xBF};
  for (int c = 0xE1; c <= 0xEF; ++c) table[c] = {3, 0x80, 0xBF};
  table[0xE0] = {3, 0xA0, 0xBF};
  table[0xED] = {3, 0x80, 0x9F};
  table[0xF0] = {4, 0x90, 0xBF};
  for (int c = 0xF1; c <= 0xF3; ++c) table[c] = {4, 0x80, 0xBF};
  table[0xF4] = {4, 0x80, 0x8F};
  return table;
}();

// Length of the valid UTF-8 sequence led by the byte from 0x80 up at `p`; 0 when
// it is invalid or cut short by `end`. Shortest forms only, no surrogates.
inline int utf8_sequence(const char* p, const char* end) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(p);
  Lead lead = leads[bytes[0]];
  if (lead.length == 0 || end - p < lead.length) return 0;
  if (bytes[1] < lead.second_min || bytes[1] > lead.second_max) return 0;
  if (lead.length >= 3 && (bytes[2] & 0xC0) != 0x80) return 0;
  if (lead.length == 4 && (bytes[3] & 0xC0) != 0x80) return 0;
  return lead.length;
}

inline bool is_multibyte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Whether the word opens with two three-byte sequences led by E1..EC, EE or EF,
// whose second bytes may be any continuation byte: most of CJK text.
inline bool opens_with_two_plain_triples(std::uint64_t word) {
  constexpr std::uint64_t shape_mask = 0x0000C0C0F0C0C0F0ULL;
  constexpr std::uint64_t shape = 0x00008080E08080E0ULL;
  constexpr unsigned plain_leads = 0xDFFE;  // by the lead's low four bits: not E0, not ED
  return (word & shape_mask) == shape && ((plain_leads >> (word & 0xF)) & (plain_leads >> ((word >> 24) & 0xF)) & 1);
}

// End of the run of valid multibyte sequences from `p`: the first byte below
// 0x80, `stop` (sequences begun before it may take up to 5 bytes past it, never
// past `end`), or an invalid sequence, which the result then points at.
inline const char* skip_multibyte(const char* p, const char* stop, const char* end) {
  while (p < stop && is_multibyte(*p)) {
    if (end - p >= 8 && opens_with_two_plain_triples(load(p))) {
      p += 6;
      continue;
    }
    // A branch per length rather than `p += length`: the next sequence's
    // loads then need not wait for this one's table lookup.
    switch (utf8_sequence(p, end)) {
      case 2: p += 2; break;
      case 3: p += 3; break;
      case 4: p += 4; break;
      default: return p;
    }
  }
  return p;
}

}  // namespace vessa::json_scan
