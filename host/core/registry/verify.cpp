/*
 * Checks package bytes against the catalog entry's recorded length and SHA-256, with one refusal
 * for every mismatch.
 */
#include "core/registry/verify.h"

#include <cstdint>
#include <span>

#include "core/media/id.h"

namespace vessa::registry {

std::optional<shell::Error> verify(const Package& package, std::string_view bytes) {
  shell::Error refused{"插件包校验失败，请检查目录版本"};
  // An entry with no recorded length is refused before any hashing.
  if (!package.bytes || bytes.size() > package_limit || bytes.size() != *package.bytes) return refused;
  std::span data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (media::content_id(data) != package.sha256) return refused;
  return std::nullopt;
}

}  // namespace vessa::registry
