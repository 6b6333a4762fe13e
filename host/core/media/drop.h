#pragma once
// A drop of files on the window: documents join the handed-over files, and
// pictures and audio go to the page under the drop as attachments.
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vessa {
class OpenFiles;
}

namespace vessa::media {

inline constexpr std::string_view drop_media_event = "desktop-drop-media";

// Documents: handed over as files::hand_over does. Media:
// kept in place of the previous drop's, then drop_media_event to `window`
// with {x, y, files: [{token, name, size}]}, or {x, y, error} when they
// could not be kept.
void take_drop(shell::App& app, shell::Window& window, OpenFiles& files, shell::DropPoint at,
               std::vector<shell::HandedFile> dropped);

}  // namespace vessa::media
