#pragma once
// Attachment ids: the lowercase hex SHA-256 of an attachment's bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vessa::media {

// Exactly 64 characters, each 0-9 or a-f. Anything else never names a file.
bool valid_id(std::string_view text);

std::string content_id(std::span<const std::uint8_t> bytes);

// Two lowercase hex digits per byte.
std::string lower_hex(std::span<const unsigned char> bytes);

}  // namespace vessa::media
