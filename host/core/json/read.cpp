/*
 * Parses strict JSON text into a shell::Json by recursive descent, throwing a Failure with a byte
 * offset at the first problem, which read_json turns into its error text. Reader moves one cursor,
 * p_, from begin_ to end_: read_value looks at the first byte after whitespace and hands off to
 * the object, array, string, literal or number reader, each of which leaves p_ just past what it
 * read. Members of every open object wait on one shared stack, members_, until their closing
 * brace, when take_object checks them for duplicate keys and moves them out. Strings are first
 * scanned for their closing quote and checked, and decoded only when they hold an escape.
 */
#include "core/json/read.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <span>
#include <unordered_set>
#include <vector>

#include "core/json/scan.h"

namespace vessa {

namespace {

using shell::Json;

// The outermost array or object is depth 1, so 512 nested brackets are read and the 513th fails in
// enter; this also bounds the recursion of read_value.
constexpr int max_depth = 512;

struct Failure {
  std::size_t offset;
  std::string reason;
};

// An object member waiting for its object to close.
struct Member {
  std::size_t offset;  // of the key, for the duplicate report
  std::string key;
  Json value;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Printable ASCII from 0x21 to 0x7E is quoted; anything else, space included, is shown in hex,
// e.g. byte 0xC3 gives "unexpected byte 0xc3" from hex[0xC] and hex[0x3].
std::string describe(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte > 0x20 && byte < 0x7F) return std::string("unexpected character '") + c + "'";
  constexpr std::string_view hex = "0123456789abcdef";
  return std::string("unexpected byte 0x") + hex[byte >> 4] + hex[byte & 0xF];
}

// Encodes one code point in one to four bytes and returns the new end; callers pass only values up
// to 0x10FFFF that are not surrogates. E.g. U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
char* write_utf8(char* out, char32_t code) {
  if (code < 0x80) {
    *out++ = static_cast<char>(code);
  } else if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

bool is_escape_letter(char c) {
  switch (c) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': case 'u':
      return true;
    default:
      return false;
  }
}

char unescaped(char letter) {
  switch (letter) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return letter;  // '"', '\\' and '/' stand for themselves
  }
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether a number from_chars found out of range went towards zero rather than
// infinity: the decimal exponent of its leading digit is negative. Such a
// number is never zero, so it has a leading digit.
bool is_below_range(std::string_view number) {
  std::size_t e = number.find_first_of("eE");
  std::string_view mantissa = number.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    // read_number accepts an exponent only with at least one digit after the 'e' and its sign, so
    // digits is never empty here.
    bool negative = digits.front() == '-';
    if (digits.front() == '+' || negative) digits.remove_prefix(1);
    auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (parsed.ec != std::errc()) return negative;  // an exponent past 64 bits decides alone
    if (negative) exponent = -exponent;
  }
  std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  auto lead = static_cast<long long>(mantissa.find_first_of("123456789"));
  // The decimal exponent of the leading nonzero digit: before the point it is the count of digits
  // between them, past the point minus its distance from the point. E.g. "-0.00012e-330": point 2,
  // lead 6, so 2 - 6 = -4, plus -330 gives -334, below range.
  auto lead_exponent = lead < static_cast<long long>(point) ? static_cast<long long>(point) - lead - 1
                                                            : static_cast<long long>(point) - lead;
  return lead_exponent + exponent < 0;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : begin_(text.data()), p_(begin_), end_(begin_ + text.size()) {}

  // Only whitespace may follow the single top-level value; a leading byte order mark is refused by
  // read_value as the byte 0xef.
  Json document() {
    Json value = read_value(0);
    skip_space();
    if (p_ != end_) fail("unexpected text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail_at(const char* at, std::string reason) {
    throw Failure{static_cast<std::size_t>(at - begin_), std::move(reason)};
  }
  [[noreturn]] void fail(std::string reason) { fail_at(p_, std::move(reason)); }

  char peek() {
    if (p_ == end_) fail("unexpected end of input");
    return *p_;
  }

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  Json read_value(int depth) {
    skip_space();
    char c = peek();
    switch (c) {
      case '{': return read_object(depth + 1);
      case '[': return read_array(depth + 1);
      case '"': return Json(read_string());
      case 't': return read_literal("true", Json(true));
      case 'f': return read_literal("false", Json(false));
      case 'n': return read_literal("null", Json(nullptr));
      default:
        if (c == '-' || is_digit(c)) return read_number();
        fail(describe(c));
    }
  }

  void enter(int depth) {
    if (depth > max_depth) fail("nesting deeper than " + std::to_string(max_depth) + " levels");
    ++p_;
  }

  Json read_object(int depth) {
    enter(depth);
    // This object's members start here on the shared stack; nested objects push above it and their
    // take_object pops them back, so after each nested value the stack is as this loop left it.
    std::size_t first = members_.size();
    skip_space();
    if (peek() == '}') {
      ++p_;
      return Json::object();
    }
    for (;;) {
      skip_space();
      if (peek() != '"') fail("expected a key string");
      // Taken before read_string moves p_, so a duplicate is reported at its key's opening quote.
      std::size_t offset = static_cast<std::size_t>(p_ - begin_);
      std::string key = read_string();
      skip_space();
      if (peek() != ':') fail("expected ':'");
      ++p_;
      Json value = read_value(depth);
      members_.push_back({offset, std::move(key), std::move(value)});
      skip_space();
      char c = peek();
      // p_ steps past the separator before it is checked, hence p_ - 1 in the error.
      ++p_;
      if (c == '}') return take_object(first);
      if (c != ',') fail_at(p_ - 1, "expected ',' or '}'");
    }
  }

  // Moves members [first, end) into one object. Reserved up front: growing an
  // ordered map copies its values, since its keys are const.
  Json take_object(std::size_t first) {
    // Duplicates are sought before anything moves; resize(first) then pops this object's members.
    // E.g. {"a":1,"b":2,"a":3} is refused at the offset of the second "a".
    std::span<const Member> members(members_.data() + first, members_.size() - first);
    if (const Member* repeated = first_duplicate(members))
      fail_at(begin_ + repeated->offset, "duplicate key \"" + repeated->key + "\"");
    Json object = Json::object();
    auto& map = object.get_ref<Json::object_t&>();
    map.reserve(members.size());
    for (std::size_t i = first; i < members_.size(); ++i)
      map.emplace_back(std::move(members_[i].key), std::move(members_[i].value));
    members_.resize(first);
    return object;
  }

  // The first member whose key an earlier one already has.
  static const Member* first_duplicate(std::span<const Member> members) {
    // Up to eight members are compared pairwise, at most 28 comparisons, with no set to allocate.
    // The set holds views of the keys in `members`, which nothing changes while it is in use.
    if (members.size() <= 8) {
      for (std::size_t i = 1; i < members.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k) {
          if (members[k].key == members[i].key) return &members[i];
        }
      }
      return nullptr;
    }
    std::unordered_set<std::string_view> seen;
    for (const Member& member : members) {
      if (!seen.insert(member.key).second) return &member;
    }
    return nullptr;
  }

  Json read_array(int depth) {
    enter(depth);
    Json array = Json::array();
    auto& items = array.get_ref<Json::array_t&>();
    skip_space();
    if (peek() == ']') {
      ++p_;
      return array;
    }
    for (;;) {
      items.push_back(read_value(depth));
      skip_space();
      char c = peek();
      ++p_;
      if (c == ']') return array;
      if (c != ',') fail_at(p_ - 1, "expected ',' or ']'");
    }
  }

  // Compares byte by byte, so "tru" at the end gives "unexpected end of input" and "trux" gives
  // "unexpected character 'x'".
  Json read_literal(std::string_view word, Json value) {
    for (char expected : word) {
      if (peek() != expected) fail(describe(*p_));
      ++p_;
    }
    return value;
  }

  std::string read_string() {
    const char* body = ++p_;  // past the opening quote
    auto [close, escaped] = scan_body(body);
    p_ = close + 1;
    if (!escaped) return std::string(body, close);
    return decode(body, close);
  }

  struct Body {
    const char* close;  // the closing quote
    bool escaped;
  };

  // Finds the closing quote, checking on the way all that decoding takes for
  // granted: valid UTF-8, no raw control bytes, known escape letters.
  Body scan_body(const char* p) {
    bool escaped = false;
    for (;;) {
      // With eight or more bytes left, words free of quotes, backslashes, control bytes and bytes
      // from 0x80 up are skipped whole; otherwise p jumps to the first such byte for the byte
      // checks below.
      if (end_ - p >= 8) {
        std::uint64_t flags = json_scan::stops(json_scan::load(p));
        if (!flags) {
          p += 8;
          continue;
        }
        p += json_scan::first(flags);
      }
      if (p == end_) fail_at(p, "unexpected end of input");
      auto c = static_cast<unsigned char>(*p);
      if (c >= 0x80) {
        // skip_multibyte stops at a byte below 0x80, at end_, or at the lead of an invalid
        // sequence; only the last leaves p on a byte from 0x80 up, so that is what fails.
        p = json_scan::skip_multibyte(p, end_, end_);
        if (p < end_ && json_scan::is_multibyte(*p)) fail_at(p, "invalid UTF-8");
      } else if (c == '"') {
        return {p, escaped};
      } else if (c == '\\') {
        if (end_ - p < 2) fail_at(end_, "unexpected end of input");
        if (!is_escape_letter(p[1])) fail_at(p, "invalid escape");
        p += 2;
        escaped = true;
      } else if (c < 0x20) {
        fail_at(p, "unescaped control character in string");
      } else {
        ++p;
      }
    }
  }

  // The checked body [p, close) with its escapes decoded. Decoding never
  // lengthens text, so the body's size is room enough.
  std::string decode(const char* p, const char* close) {
    std::string text(static_cast<std::size_t>(close - p), '\0');
    char* out = text.data();
    for (;;) {
      if (close - p >= 8) {
        // Eight bytes are stored before it is known where the backslash falls; those past it are
        // overwritten later. out never runs ahead of p, and p + 8 stays within close, so the store
        // stays inside text.
        std::uint64_t word = json_scan::load(p);
        json_scan::store(out, word);
        std::uint64_t flags = json_scan::equal_to(word, '\\');
        if (!flags) {
          p += 8;
          out += 8;
          continue;
        }
        int clean = json_scan::first(flags);
        p += clean;
        out += clean;
      } else {
        while (p < close && *p != '\\') *out++ = *p++;
        if (p == close) break;
      }
      out = decode_escape(p, out);
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
  }

  // At a backslash with a checked letter, inside a body that ends at a quote.
  char* decode_escape(const char*& p, char* out) {
    const char* at = p;
    char letter = p[1];
    p += 2;
    if (letter != 'u') {
      *out = unescaped(letter);
      return out + 1;
    }
    char32_t unit = read_hex4(p);
    if (is_low_surrogate(unit)) fail_at(at, "lone surrogate");
    if (is_high_surrogate(unit)) {
      // If p[0] is the closing quote the test fails before p[1] is read; a backslash here is
      // always followed by a letter scan_body checked.
      if (p[0] != '\\' || p[1] != 'u') fail_at(at, "lone surrogate");
      p += 2;
      char32_t low = read_hex4(p);
      if (!is_low_surrogate(low)) fail_at(at, "lone surrogate");
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return write_utf8(out, unit);
  }

  // The closing quote is not a hex digit, so this never reads past the body.
  char32_t read_hex4(const char*& p) {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i, ++p) {
      char c = *p;
      int digit = is_digit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (digit < 0) fail_at(p, "invalid \\u escape");
      unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return unit;
  }

  // Follows the JSON grammar: optional minus, then 0 or digits without a leading zero, then an
  // optional fraction and exponent, each needing a digit. So "-", "01", "1." and "1e" fail, and
  // "1.0" or "1e2" become doubles.
  Json read_number() {
    const char* start = p_;
    bool negative = *p_ == '-';
    if (negative) ++p_;
    if (peek() == '0') {
      ++p_;
      if (p_ != end_ && is_digit(*p_)) fail("leading zero in number");
    } else {
      read_digits();
    }
    bool integral = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      read_digits();
      integral = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      read_digits();
      integral = false;
    }
    std::string_view token(start, static_cast<std::size_t>(p_ - start));
    if (integral) {
      // An integer past 64 bits, e.g. 18446744073709551616 or -9223372036854775809, falls through
      // to a double.
      if (auto value = integer_of(token, negative)) return std::move(*value);
    }
    return Json(double_of(token, start));
  }

  void read_digits() {
    if (!is_digit(peek())) fail("expected a digit");
    while (p_ != end_ && is_digit(*p_)) ++p_;
  }

  // As nlohmann classifies: unsigned unless negative; nullopt past 64 bits.
  static std::optional<Json> integer_of(std::string_view token, bool negative) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (negative) {
      std::int64_t value;
      if (std::from_chars(first, last, value).ec == std::errc()) return Json(value);
    } else {
      std::uint64_t value;
      if (std::from_chars(first, last, value).ec == std::errc()) return Json(value);
    }
    return std::nullopt;
  }

  // Out of range towards infinity fails; towards zero it reads as a zero with the token's sign, so
  // "1e400" fails at its first byte and "-1e-400" gives -0.0.
  double double_of(std::string_view token, const char* start) {
    double value;
    auto parsed = std::from_chars(token.data(), token.data() + token.size(), value);
    if (parsed.ec == std::errc()) return value;
    if (!is_below_range(token)) fail_at(start, "number out of range");
    return token.front() == '-' ? -0.0 : 0.0;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::vector<Member> members_;  // of every object still open, innermost last
};

}  // namespace

std::variant<shell::Json, std::string> read_json(std::string_view text) {
  try {
    return Reader(text).document();
  } catch (const Failure& failure) {
    return "invalid JSON at byte " + std::to_string(failure.offset) + ": " + failure.reason;
  }
}

}  // namespace vessa
