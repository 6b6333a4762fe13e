#include "core/media/ref.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/files/utf8.h"
#include "core/media/id.h"

namespace vessa::media {

namespace {

// Every accepted media type and the kind it implies; compared exactly.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> media_types{{
    {"image/png", "image"},
    {"image/jpeg", "image"},
    {"image/gif", "image"},
    {"image/webp", "image"},
    {"image/avif", "image"},
    {"audio/mpeg", "audio"},
    {"audio/wav", "audio"},
    {"audio/mp4", "audio"},
    {"audio/ogg", "audio"},
    {"audio/x-m4a", "audio"},
}};

bool valid_kind(std::string_view type, std::string_view kind) {
  for (const auto& [known_type, known_kind] : media_types) {
    if (known_type == type) return known_kind == kind;
  }
  return false;
}

// The forbidden characters are all ASCII, so in valid UTF-8 a byte check is a
// character check: no multi-byte sequence contains an ASCII byte.
bool valid_name(std::string_view name) {
  constexpr std::string_view forbidden{"\0\n\r/<>[]\\", 9};
  return !name.empty() && name.size() <= 512 && files::is_valid_utf8(name) &&
         name.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

bool MediaRef::valid() const { return valid_kind(type, kind) && valid_id(id) && valid_name(name); }

}  // namespace vessa::media
