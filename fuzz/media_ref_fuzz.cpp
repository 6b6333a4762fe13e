// The input as a MediaRef's JSON object: its four texts go to MediaRef::valid,
// whose answer must agree with the rules written out plainly below.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/json/read.h"
#include "core/media/ref.h"

namespace {

using namespace vessa;

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kinds{{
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

bool known_pair(std::string_view type, std::string_view kind) {
  return std::find(kinds.begin(), kinds.end(), std::pair{type, kind}) != kinds.end();
}

bool lowercase_hex_id(std::string_view id) {
  return id.size() == 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The JSON reader hands over valid UTF-8 only, and every forbidden character
// is ASCII, so looking at single bytes is looking at characters.
bool allowed_name(std::string_view name) {
  constexpr std::string_view forbidden{"\0\n\r/<>[]\\", 9};
  return !name.empty() && name.size() <= 512 &&
         std::none_of(name.begin(), name.end(), [&](char c) { return forbidden.find(c) != std::string_view::npos; });
}

std::optional<std::string> text_at(const shell::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = read_json(std::string_view(reinterpret_cast<const char*>(data), size));
  auto* object = std::get_if<shell::Json>(&json);
  if (!object || !object->is_object()) return 0;
  auto id = text_at(*object, "id"), name = text_at(*object, "name");
  auto type = text_at(*object, "type"), kind = text_at(*object, "kind");
  if (!id || !name || !type || !kind) return 0;

  media::MediaRef ref{*id, *name, *type, *kind};
  bool expected = known_pair(ref.type, ref.kind) && lowercase_hex_id(ref.id) && allowed_name(ref.name);
  if (ref.valid() != expected) {
    std::fprintf(stderr, "MediaRef::valid answered %d, the rules say %d\n", !expected, expected);
    std::abort();
  }
  return 0;
}
