#pragma once
// Strict JSON (RFC 8259) reader for the page's command arguments, fast on long
// strings. Objects keep their keys in input order.
#include <string>
#include <string_view>
#include <variant>

#include "shell/shell.h"

namespace vessa {

// The value, or "invalid JSON at byte N: reason" with N counted from 0.
// Refused beyond the grammar: invalid UTF-8, lone surrogate escapes, duplicate
// keys in one object, nesting deeper than 512, numbers beyond the double range,
// a byte order mark.
// Integers that fit 64 bits stay integers: unsigned when not negative.
std::variant<shell::Json, std::string> read_json(std::string_view text);

}  // namespace vessa
