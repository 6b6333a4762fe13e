/*
 * Splits a drop into media paths and documents in one pass, moving each file out of the consumed
 * vector. is_media decides by the extension of a local path.
 */
#include "core/media/drop_split.h"

#include <algorithm>
#include <variant>

#include "core/files/names.h"

namespace vessa::media {

namespace {

bool is_media(const shell::HandedFile& file) {
  auto* path = std::get_if<std::filesystem::path>(&file);
  if (!path) return false;
  auto extension = files::extension(*path);
  return extension && std::ranges::find(media_extensions, *extension) != media_extensions.end();
}

}  // namespace

DropSplit split_dropped(std::vector<shell::HandedFile> dropped) {
  DropSplit split;
  for (auto& file : dropped) {
    if (is_media(file)) {
      // std::get cannot throw here, because is_media is true only when the file holds a path.
      split.media.push_back(std::move(std::get<std::filesystem::path>(file)));
    } else {
      split.documents.push_back(std::move(file));
    }
  }
  return split;
}

}  // namespace vessa::media
