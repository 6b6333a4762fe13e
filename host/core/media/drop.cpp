#include "core/media/drop.h"

#include <utility>

#include "core/files/open_files.h"
#include "core/json/object.h"
#include "core/media/drop_split.h"

namespace vessa::media {

void take_drop(shell::App& app, shell::Window& window, OpenFiles& files, shell::DropPoint at,
               std::vector<shell::HandedFile> dropped) {
  auto split = split_dropped(std::move(dropped));
  if (!split.documents.empty()) {
    files.hand_over(std::move(split.documents));
    app.emit("desktop-open-files", nullptr);
  }
  if (split.media.empty()) return;
  auto kept = files.dropped_media().keep(split.media);
  shell::Json event = object_of(3);
  event["x"] = at.x;
  event["y"] = at.y;
  if (kept) {
    event["files"] = std::move(*kept);
  } else {
    event["error"] = kept.error().text;
  }
  window.emit(drop_media_event, event);
}

}  // namespace vessa::media
