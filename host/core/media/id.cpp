/*
 * Builds attachment ids by hashing bytes with SHA-256 through OpenSSL's EVP interface and
 * hex-encoding the digest. It also checks that a text has an id's shape.
 */
#include "core/media/id.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace vessa::media {

bool valid_id(std::string_view text) {
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string content_id(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest throws instead of returning a wrong id.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  return lower_hex({digest, length});
}

std::string lower_hex(std::span<const unsigned char> bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (unsigned char byte : bytes) {
    // The high nibble comes first: byte 0x3c gives "3c".
    text += hex[byte >> 4];
    text += hex[byte & 0x0f];
  }
  return text;
}

}  // namespace vessa::media
