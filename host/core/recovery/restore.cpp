#include "core/recovery/restore.h"

#include <string>
#include <utility>
#include <vector>

#include "core/files/read.h"
#include "core/media/prune.h"
#include "core/recovery/file.h"
#include "core/recovery/json.h"
#include "core/recovery/temporaries.h"

namespace vessa::recovery {

namespace {

// The text a bound tab's new session starts from: the stored baseline of a
// dirty tab, else the file as it reads now; nullopt when that read fails.
std::optional<std::string> baseline(Binding& binding) {
  if (binding.saved_source) return std::move(*binding.saved_source);
  auto text = files::readable_source(binding.path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

// A tab whose file is gone survives as an empty unbound draft only while it
// still holds attachments, so they are not lost with it.
void keep_attachments(Draft&& draft, std::vector<Draft>& tabs) {
  if (draft.media.empty()) return;
  draft.native_id.reset();
  draft.source = std::string();
  tabs.push_back(std::move(draft));
}

Workspace<Draft> reopen(Workspace<Checkpoint> stored, Sessions& sessions) {
  Workspace<Draft> restored;
  restored.tabs.reserve(stored.tabs.size());
  for (std::size_t i = 0; i < stored.tabs.size(); ++i) {
    Draft& draft = stored.tabs[i].draft;
    if (auto& binding = stored.tabs[i].binding) {
      auto text = baseline(*binding);
      if (!text) {
        restored.missing.push_back(draft.name);
        keep_attachments(std::move(draft), restored.tabs);
        continue;
      }
      if (!draft.source) draft.source = *text;
      draft.native_id = register_file(sessions, std::move(binding->path), std::move(*text));
    }
    if (i == stored.active) restored.active = restored.tabs.size();
    restored.tabs.push_back(std::move(draft));
  }
  return restored;
}

std::vector<std::string> attachment_ids(const Workspace<Draft>& workspace) {
  std::vector<std::string> ids;
  for (const Draft& draft : workspace.tabs) {
    for (const auto& ref : draft.media) ids.push_back(ref.id);
  }
  return ids;
}

}  // namespace

shell::Result<Restored> restore(const std::filesystem::path& path, Sessions& sessions) {
  auto text = read_file(path);
  if (!text) return text.error();
  const auto& bytes = *text;
  if (!bytes) return Restored();
  auto stored = read_workspace_file(*bytes);
  if (!stored) return stored.error();
  return Restored(reopen(std::move(*stored), sessions));
}

shell::Result<Restored> recover(const shell::App& app, OpenFiles& files, std::chrono::system_clock::time_point now) {
  // Held to the end: the sessions and the pruning belong to one start.
  auto locked = files.lock();
  if (!locked) return locked.error();
  // A start is before any replacement of this process: a temporary file now is a crash's.
  remove_stale_temporaries(app.data_dir());
  auto restored = restore(path(app), **locked);
  if (restored && *restored) media::prune(app, attachment_ids(**restored), now);
  return restored;
}

shell::Answer recover_workspace(CallContext& context, Call&) {
  auto restored = recover(context.app, context.files, std::chrono::system_clock::now());
  if (!restored) return restored.error();
  auto& workspace = *restored;
  if (!workspace) return shell::Json(nullptr);
  return to_json(std::move(*workspace));
}

}  // namespace vessa::recovery
