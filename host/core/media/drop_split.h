#pragma once
// Files dropped on the window: pictures and audio the page takes as
// attachments, and everything else, which opens as documents.
#include <array>
#include <filesystem>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vessa::media {

// The attachment kinds the page accepts, by extension.
inline constexpr std::array<std::string_view, 12> media_extensions{
    "png", "jpg", "jpeg", "gif", "webp", "avif", "mp3", "wav", "m4a", "mp4", "ogg", "oga"};

struct DropSplit {
  std::vector<std::filesystem::path> media;
  std::vector<shell::HandedFile> documents;  // handed over as before
};

// Local files with a media extension, in any letter case, are media; the
// rest keep their order among the documents. A non-local file is a document:
// the open checks refuse it with their usual words.
DropSplit split_dropped(std::vector<shell::HandedFile> dropped);

}  // namespace vessa::media
