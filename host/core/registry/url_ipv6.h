#pragma once
// IPv6 hosts of URLs: the text between the brackets, parsed and written back
// in the URL Standard's compressed form.
#include <optional>
#include <string>
#include <string_view>

namespace vessa::registry {

// "[...]" in canonical form, or nullopt when `text` is not an IPv6 address.
std::optional<std::string> parse_ipv6(std::string_view text);

}  // namespace vessa::registry
