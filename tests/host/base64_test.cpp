/*
 * Checks decode_base64 as a strict decoder. The standard vectors and the extreme values decode.
 * Any non-canonical input gives an empty optional: whitespace, a length that is not a multiple of
 * four, misplaced or extra padding, nonzero leftover bits, the URL-safe alphabet, NUL or
 * non-ASCII.
 */
#include "core/files/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vessa {
namespace {

// A refusal turns into the text "(refused)", so an unexpected refusal shows up in EXPECT_EQ's
// failure message instead of as a bad optional access.
std::string decoded_text(std::string_view base64) { return decode_base64(base64).value_or("(refused)"); }

TEST(Base64, DecodesTheStandardVectors) {
  const std::vector<std::pair<std::string, std::string>> vectors{
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
  };
  // The vectors cover empty input and all three quantum endings: two padding signs, one, and none.
  for (const auto& [base64, text] : vectors) {
    SCOPED_TRACE(base64);
    EXPECT_EQ(decoded_text(base64), text);
  }
}

TEST(Base64, DecodesTheExtremeValuesAndBothHighSymbols) {
  // "+" and "/" are the alphabet's last two values, 62 and 63.
  EXPECT_EQ(decoded_text("+/+/"), "\xfb\xff\xbf");
  EXPECT_EQ(decoded_text("////"), "\xff\xff\xff");
  // Zero bytes must survive decoding, so the result can't be handled as a NUL-terminated string.
  EXPECT_EQ(decoded_text("AAAA"), std::string(3, '\0'));
  EXPECT_EQ(decoded_text("AP8="), std::string("\0\xff", 2));
}

TEST(Base64, RefusesAnythingButCanonicalText) {
  const std::vector<std::pair<std::string, std::string>> refused{
      {"Zm9v\nYmFy", "line break"},
      {"Zm9vYmFy\n", "trailing line break"},
      {"Zm9v\r\nYmFy", "CRLF"},
      {"Zm9v YmFy", "space"},
      {" Zm9vYmF", "leading space"},
      {"Zm9vYmF\t", "tab"},
      {"Zm9", "length not a multiple of four"},
      {"AB=", "short padded quantum"},
      {"A", "single character"},
      {"A===", "three padding signs"},
      {"====", "padding only"},
      {"Zg==Zg==", "padding inside"},
      {"Zg=a", "padding before data"},
      {"Z===", "one data character"},
      {"Zg", "missing padding"},
      {"Zm8", "missing one padding sign"},
      {"QR==", "nonzero unused bits, two data characters"},
      {"Zm9=", "nonzero unused bits, three data characters"},
      {"-_-_", "URL-safe alphabet"},
      {"Zm9v-A==", "URL-safe minus"},
      {"Zm9v_A==", "URL-safe underscore"},
      {"Zm9v.A==", "other punctuation"},
      {std::string("Zm\0v", 4), "NUL"},
      {"Zm\xc3\xa9", "non-ASCII"},
  };
  for (const auto& [base64, why] : refused) {
    SCOPED_TRACE(why);
    EXPECT_FALSE(decode_base64(base64).has_value());
  }
  // The canonical forms next to the refused ones decode.
  EXPECT_EQ(decoded_text("QQ=="), "A");
  EXPECT_EQ(decoded_text("Zm8="), "fo");
}

}  // namespace
}  // namespace vessa
