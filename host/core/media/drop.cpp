/*
 * Splits a drop into documents and media: documents go to files::hand_over, and media, when there
 * are any, are kept through the open files and announced to the window as one event with the drop
 * point and either the kept files or an error text.
 */
#include "core/media/drop.h"

#include <utility>

#include "core/files/open.h"
#include "core/files/open_files.h"
#include "core/json/object.h"
#include "core/media/drop_split.h"

namespace vessa::media {

void take_drop(shell::App& app, shell::Window& window, OpenFiles& files, shell::DropPoint at,
               std::vector<shell::HandedFile> dropped) {
  auto split = split_dropped(std::move(dropped));
  if (!split.documents.empty()) files::hand_over(app, files, std::move(split.documents));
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
