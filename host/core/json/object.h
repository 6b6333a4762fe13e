#pragma once
#include <cstddef>

#include "shell/shell.h"

namespace vessa {

// An empty object with room for `members` keys. An ordered object keeps its
// members in a vector of pairs with const keys, which copies every value (long
// texts included) each time it grows; initializer lists copy too. Objects that
// carry document texts are built with this and filled in key order.
inline shell::Json object_of(std::size_t members) {
  shell::Json object = shell::Json::object();
  object.get_ref<shell::Json::object_t&>().reserve(members);
  return object;
}

}  // namespace vessa
