#pragma once
// One attachment of one tab as the workspace stores it.
#include <string>

namespace vessa::media {

struct MediaRef {
  std::string id;    // the attachment id: lowercase hex SHA-256 of its bytes
  std::string name;  // its name inside the document, after "./assets/"
  std::string type;  // media type, e.g. "image/png"
  std::string kind;  // "image" or "audio", as the type implies

  // True only when all four fields are well formed and agree with each other.
  bool valid() const;
};

}  // namespace vessa::media
