#pragma once
// Strict Base64 (RFC 4648, standard alphabet): exactly one text decodes to a
// given byte string, so anything else is refused rather than guessed at.
#include <optional>
#include <string>
#include <string_view>

namespace vessa {

// The decoded bytes; nullopt unless `text` is canonical Base64: a multiple of four
// characters from the standard alphabet, "=" padding only at the end, zero unused
// trailing bits.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace vessa
