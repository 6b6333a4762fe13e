/*
 * Tests the project's JSON writer and reader against nlohmann's library as the reference.
 * write_json must give exactly the text of nlohmann's compact dump, including how it replaces
 * invalid UTF-8. read_json must build the tree Json::parse builds, down to integer versus float
 * kinds. read_json is also held to stricter rules: each refusal names a byte offset and a reason,
 * duplicate keys and a byte order mark are refused, and nesting stops at 512 levels. Generated
 * inputs place special bytes at many offsets, so any word-at-a-time or vectorised scanning is
 * exercised.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/json/read.h"
#include "core/json/write.h"

namespace vessa {
namespace {

using shell::Json;
using namespace std::string_literals;

// Compact dump with no indent and non-ASCII kept raw; invalid UTF-8 is replaced rather than thrown
// on. This is the text write_json has to reproduce.
std::string nlohmann_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Returns the refusal text. If the input is accepted, it returns a marker holding the parsed value
// instead, so a failing comparison shows what was read.
std::string read_error(std::string_view text) {
  auto result = read_json(text);
  if (auto* error = std::get_if<std::string>(&result)) return *error;
  return "(accepted: " + std::get<Json>(result).dump() + ")";
}

// Equal values of equal kinds all the way down: nlohmann's == calls 1 and 1.0 equal.
void expect_same_tree(const Json& actual, const Json& expected) {
  // Kinds are compared first, so an integer 1 against a float 1.0, or a signed against an unsigned
  // integer, fails here.
  ASSERT_EQ(actual.type(), expected.type()) << actual.dump() << " vs " << expected.dump();
  if (actual.is_object()) {
    ASSERT_EQ(actual.size(), expected.size());
    auto a = actual.begin();
    // Sizes already match, so a, advanced alongside e, never runs past the end. Keys must also
    // come in the same iteration order.
    for (auto e = expected.begin(); e != expected.end(); ++a, ++e) {
      ASSERT_EQ(a.key(), e.key());
      expect_same_tree(a.value(), e.value());
    }
  } else if (actual.is_array()) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) expect_same_tree(actual[i], expected[i]);
  } else {
    // Leaves compare by dumped text, which tells -0.0 from 0 and keeps a float's full printed
    // value.
    ASSERT_EQ(actual.dump(), expected.dump());
  }
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Byte sequences that must never pass as UTF-8. The read tests expect each one to be refused at
// its first byte, and the write tests expect nlohmann's replacement.
const std::vector<std::string> invalid_sequences{
    "\xff", "\x80", "\xc0\xaf", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80",
    "\xe4\xb8", "\xe4\xb8\x41", "\xe4\x41\xb8", "\xf0\x9f\x98",
};

// Every special byte at every offset across two scan words and two blocks of
// the vectorised check, between fillers next to the special values ('!' and
// '#' around '"', '[' and ']' around '\\', the space just above the control
// bytes) and multibyte text, including the leads E0 and ED that the CJK fast
// path leaves to the slow one.
std::vector<std::string> special_placements() {
  const std::vector<std::string> fillers{" ", "!", "#", "]", "[", "\x7f", "é", "中", "😀", "ह", "한", "\xef\xbf\xbf"};
  const std::vector<std::string> specials{"\"", "\\", "\0"s, "\x01", "\x1f", "\n", "\t", "\b", "\f", "\r"};
  std::vector<std::string> texts;
  for (const auto& filler : fillers) {
    for (const auto& special : specials) {
      // There are 65 offsets, 0 to 64 fillers before the special, with 33 fillers after it. With
      // 12 fillers and 10 specials that makes 7800 texts. For the one-byte filler ' ', before = 40
      // puts the special at byte 40.
      for (int before = 0; before < 65; ++before) {
        texts.push_back(repeated(filler, before) + special + repeated(filler, 33));
      }
    }
  }
  return texts;
}

std::string all_control_bytes() {
  std::string text;
  for (int c = 0; c < 0x20; ++c) text += static_cast<char>(c);
  return text + "\x7f";
}

// A long mixed text: ASCII, CJK, emoji, quotes and control bytes.
std::string long_mixed_text() {
  std::string text;
  // Grows until it reaches at least 1 << 20 = 1,048,576 bytes. Line i = 0 gets both a newline and
  // a 0x02 byte; after that, every 7th line gets a newline and every 11th gets 0x02.
  for (int i = 0; text.size() < (1 << 20); ++i) {
    text += "line " + std::to_string(i) + " 中文字符 😀 \"q\" \\ \t";
    if (i % 7 == 0) text += '\n';
    if (i % 11 == 0) text += '\x02';
  }
  return text;
}

TEST(WriteJson, MatchesNlohmannDump) {
  // Covers negative zero, the subnormal 4e-320, the uint64 maximum, the int64 minimum, NaN,
  // infinity and binary, whose text must also match nlohmann's. It also includes an object whose
  // keys are not in sorted order.
  std::vector<Json> values{
      Json(nullptr), Json(true), Json(false), Json(""), Json("plain"), Json(all_control_bytes()),
      Json("\"quoted\" and back\\slash/"), Json("😀 emoji, 中文 CJK, é"),
      Json(0), Json(-0.0), Json(1e300), Json(1.0), Json(0.1), Json(4e-320), Json(-1.5e-7),
      Json(std::numeric_limits<std::uint64_t>::max()), Json(std::numeric_limits<std::int64_t>::min()),
      Json(std::numeric_limits<double>::quiet_NaN()), Json(std::numeric_limits<double>::infinity()),
      Json::object(), Json::array(), Json::binary({1, 2, 3}),
      Json{{"z", 1}, {"a", Json::array({1, "two", nullptr, Json::object()})}, {"k\"\n", {{"deep", {{"er", false}}}}}},
      Json(long_mixed_text()),
  };
  for (const auto& text : special_placements()) values.emplace_back(text);
  for (const auto& value : values) {
    std::string expected = nlohmann_text(value);
    SCOPED_TRACE(expected.substr(0, 80));
    EXPECT_EQ(write_json(value), expected);
  }
}

TEST(WriteJson, ReplacesInvalidUtf8AsNlohmannDoes) {
  std::vector<std::string> texts{"a\xe4\xb8", "ok\x80\x80ok", "quote\" then \xfe"};
  for (const auto& bad : invalid_sequences) {
    texts.push_back(bad);
    for (int before = 0; before < 4; ++before) texts.push_back(repeated("中", before) + bad + "中中中ab");
    // ASCII runs of 31, 32, 63, 64 and 4096 bytes put the bad sequence on and beside 32-byte
    // boundaries. The 40 quotes after it must still be escaped.
    for (int before : {31, 32, 63, 64, 4096}) texts.push_back(std::string(before, 'a') + bad + std::string(40, '"'));
  }
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(write_json(Json(text)), nlohmann_text(Json(text)));
    // The same text is also checked as an object key, so replacement must match there too.
    EXPECT_EQ(write_json(Json{{text, text}}), nlohmann_text(Json{{text, text}}));
  }
}

TEST(ReadJson, GivesNlohmannsValue) {
  // Numbers beyond uint64 or int64, numbers with more digits than a double keeps, and numbers that
  // underflow to zero or subnormals are all accepted and must match Json::parse in kind and value.
  // The strings use every escape, including a surrogate pair and mixed-case hex.
  std::vector<std::string> inputs{
      "null", "true", "false", "0", "-0", "1", "-1", "1.5", "-0.0", "1e2", "1E+2", "-1e-2", "0.1",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
      "123456789012345678901234567890", "1e-400", "-1e-400", "4e-320", "2.2250738585072011e-308",
      "1.7976931348623157e308", "0e0", "0.000000000000000000000000000000000000001e-300",
      "0e99999999999999999999", "1e-99999999999999999999", "-1e-99999999999999999999", "100e-400", "0.001e-322",
      "0." + std::string(400, '0') + "1",
      R"("")", R"("\"\\\/\b\f\n\r\t\u0000\u001f\u00e9\u4e2D\ud83d\ude00\uFFFF")", "\"é中😀\x7f\"",
      " \t\r\n[ 1 , { \"a\" : [ ] , \"b\" : { } } ] \n", "[[[[]]]]", R"({"z":1,"a":2,"m":{"y":true,"b":null}})",
      R"({"k":"v","K":"v"})",
  };
  inputs.push_back(Json(long_mixed_text()).dump());
  // Each placement is quoted through nlohmann's dump, so the reader meets the escaped special
  // bytes at every offset.
  for (const auto& text : special_placements()) inputs.push_back(Json(text).dump());
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.substr(0, 80));
    auto result = read_json(input);
    ASSERT_TRUE(std::holds_alternative<Json>(result)) << std::get<std::string>(result);
    expect_same_tree(std::get<Json>(result), Json::parse(input));
  }
}

TEST(ReadJson, KeepsKeyOrderAndRoundTrips) {
  std::string input = R"({"zeta":1,"alpha":[true,{"y":2,"b":3}],"mid":"中\n"})";
  auto value = std::get<Json>(read_json(input));
  std::vector<std::string> keys;
  for (const auto& [key, member] : value.items()) keys.push_back(key);
  // Keys come back in document order, not sorted, and writing the value reproduces the input byte
  // for byte.
  EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_EQ(write_json(value), input);
}

TEST(ReadJson, RefusesWithTheOffsetAndReason) {
  struct Case {
    std::string input;
    std::string error;
  };
  // Each offset is the byte where reading stopped. For example, '[1,]' fails at byte 3, the ']'
  // after the comma. '{"a":1 "b":2}' fails at byte 7, the quote found where ',' or '}' was
  // expected.
  const std::vector<Case> cases{
      {"", "invalid JSON at byte 0: unexpected end of input"},
      {"  ", "invalid JSON at byte 2: unexpected end of input"},
      {"[1,]", "invalid JSON at byte 3: unexpected character ']'"},
      {R"({"a":1,})", "invalid JSON at byte 7: expected a key string"},
      {R"({"a" 1})", "invalid JSON at byte 5: expected ':'"},
      {R"({"a":1 "b":2})", "invalid JSON at byte 7: expected ',' or '}'"},
      {"[1 2]", "invalid JSON at byte 3: expected ',' or ']'"},
      {"{1:2}", "invalid JSON at byte 1: expected a key string"},
      {"01", "invalid JSON at byte 1: leading zero in number"},
      {"-01", "invalid JSON at byte 2: leading zero in number"},
      {"+1", "invalid JSON at byte 0: unexpected character '+'"},
      {".5", "invalid JSON at byte 0: unexpected character '.'"},
      {"[1.]", "invalid JSON at byte 3: expected a digit"},
      {"1.", "invalid JSON at byte 2: unexpected end of input"},
      {"1e", "invalid JSON at byte 2: unexpected end of input"},
      {"[1e+]", "invalid JSON at byte 4: expected a digit"},
      {"-", "invalid JSON at byte 1: unexpected end of input"},
      {"-x", "invalid JSON at byte 1: expected a digit"},
      {"1e400", "invalid JSON at byte 0: number out of range"},
      {"[-1.5e99999999999999999999]", "invalid JSON at byte 1: number out of range"},
      {"1" + std::string(400, '0') + "e-5", "invalid JSON at byte 0: number out of range"},
      {"NaN", "invalid JSON at byte 0: unexpected character 'N'"},
      {"tru", "invalid JSON at byte 3: unexpected end of input"},
      {"nulx", "invalid JSON at byte 3: unexpected character 'x'"},
      {"1 x", "invalid JSON at byte 2: unexpected text after the value"},
      {"{} {}", "invalid JSON at byte 3: unexpected text after the value"},
      {"\"a\tb\"", "invalid JSON at byte 2: unescaped control character in string"},
      {"\"a\0b\""s, "invalid JSON at byte 2: unescaped control character in string"},
      {"\x01", "invalid JSON at byte 0: unexpected byte 0x01"},
      {R"("\ud800")", "invalid JSON at byte 1: lone surrogate"},
      {R"("\udc00\ud800")", "invalid JSON at byte 1: lone surrogate"},
      {R"("ab\ud800\u0041")", "invalid JSON at byte 3: lone surrogate"},
      {R"("\ud800\n")", "invalid JSON at byte 1: lone surrogate"},
      {R"("\x")", "invalid JSON at byte 1: invalid escape"},
      {R"("\u12g4")", "invalid JSON at byte 5: invalid \\u escape"},
      {"\"ab\xff\"", "invalid JSON at byte 3: invalid UTF-8"},
      {"\"\xc0\xaf\"", "invalid JSON at byte 1: invalid UTF-8"},
      {"\"\xed\xa0\x80\"", "invalid JSON at byte 1: invalid UTF-8"},
      {"\"é\x80\"", "invalid JSON at byte 3: invalid UTF-8"},
      {"\"\\n中\xe4\xb8\"", "invalid JSON at byte 6: invalid UTF-8"},
      {"[\"\xf4\x90\x80\x80\"]", "invalid JSON at byte 2: invalid UTF-8"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(read_error(input), error);
    // nlohmann refuses every one of these cases too, so none of these errors turns away a document
    // the reference accepts.
    EXPECT_FALSE(Json::accept(input));
  }
}

TEST(ReadJson, PointsAtInvalidUtf8) {
  for (const auto& bad : invalid_sequences) {
    for (int before = 0; before < 4; ++before) {
      std::string input = "\"" + repeated("中", before) + bad + "中中中ab\"";
      SCOPED_TRACE(input);
      // The opening quote is byte 0 and each '中' is three UTF-8 bytes. With two of them before it,
      // the bad sequence starts at byte 1 + 3 × 2 = 7.
      EXPECT_EQ(read_error(input), "invalid JSON at byte " + std::to_string(1 + 3 * before) + ": invalid UTF-8");
      EXPECT_FALSE(Json::accept(input));
    }
  }
}

// Beyond nlohmann, which takes the last of repeated keys and skips a byte order mark.
TEST(ReadJson, RefusesDuplicateKeysAndAByteOrderMark) {
  std::string many = "{";
  // Builds forty distinct keys, k0 to k39, each followed by a comma, so the next key starts at
  // byte many.size().
  for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"a":1,"a":2})", "invalid JSON at byte 7: duplicate key \"a\""},
      {R"({"a":1,"\u0061":2})", "invalid JSON at byte 7: duplicate key \"a\""},
      {R"([{"a":{"b":1,"c":2,"b":3}}])", "invalid JSON at byte 19: duplicate key \"b\""},
      {many + "\"k3\":0}", "invalid JSON at byte " + std::to_string(many.size()) + ": duplicate key \"k3\""},
      {"\xef\xbb\xbf{}", "invalid JSON at byte 0: unexpected byte 0xef"},
  };
  for (const auto& [input, error] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(read_error(input), error);
  }
  EXPECT_TRUE(std::holds_alternative<Json>(read_json(many + "\"k40\":0}")));
}

TEST(ReadJson, EveryCutOfADocumentEndsEarly) {
  const std::string document = R"({"k":[true,false,null,"s\u00e9\ud83d\ude00\n",-1.5e+3,0,{}],"e":[]})";
  // Every prefix, from empty up to one byte short, is refused at its own length. The cuts fall
  // inside escapes, a surrogate pair, literals and a number.
  for (std::size_t length = 0; length < document.size(); ++length) {
    SCOPED_TRACE(document.substr(0, length));
    EXPECT_EQ(read_error(document.substr(0, length)),
              "invalid JSON at byte " + std::to_string(length) + ": unexpected end of input");
  }
}

TEST(ReadJson, LimitsNesting) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(std::holds_alternative<Json>(read_json(nested(512))));
  // The 512 brackets at offsets 0 to 511 are allowed. The 513th, at byte 512, is refused, and a
  // far deeper input stops at that same byte.
  EXPECT_EQ(read_error(nested(513)), "invalid JSON at byte 512: nesting deeper than 512 levels");
  EXPECT_EQ(read_error(nested(10'000)), "invalid JSON at byte 512: nesting deeper than 512 levels");
  std::string objects;
  for (int i = 0; i < 10'000; ++i) objects += "{\"a\":";
  // Each '{"a":' is five bytes, so the 513th object opens at 512 × 5 = 2560. Objects and arrays
  // count toward the same limit.
  EXPECT_EQ(read_error(objects), "invalid JSON at byte 2560: nesting deeper than 512 levels");
}

}  // namespace
}  // namespace vessa
