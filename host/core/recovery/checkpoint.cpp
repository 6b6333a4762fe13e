/*
 * Turns the page's workspace snapshot into the workspace file. bind checks each tab's limits and,
 * under the OpenFiles lock, replaces its session id with the session's path. checkpoint serialises
 * the result and writes it, and checkpoint_workspace connects them to a command. The first failing
 * tab ends the whole checkpoint, so nothing is written unless every tab binds.
 */
#include "core/recovery/checkpoint.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/files/read.h"
#include "core/recovery/file.h"
#include "core/recovery/json.h"

namespace vessa::recovery {

namespace {

constexpr std::string_view over_limit = "草稿超过恢复上限";

bool within_limits(const Draft& draft) {
  // A NUL byte anywhere in the source makes the draft over the limit, as does text longer than
  // files::text_limit. A null source passes.
  if (draft.source && (draft.source->size() > files::text_limit ||
                       std::memchr(draft.source->data(), '\0', draft.source->size())))
    return false;
  if (draft.name.size() > name_limit) return false;
  // Unqualified here, attachment_limit is recovery's count of 64 references per tab, not media's
  // byte limit.
  if (draft.media.size() > attachment_limit) return false;
  return std::all_of(draft.media.begin(), draft.media.end(), [](const auto& ref) { return ref.valid(); });
}

// The tab's file by path: the session's saved text goes along only for a dirty
// tab, whose unsaved text must later be compared with what the file held.
shell::Result<std::optional<Binding>> bind_tab(const Draft& draft, const Sessions& sessions) {
  if (!draft.native_id) return std::optional<Binding>();
  auto session = sessions.find(*draft.native_id);
  // A session id that OpenFiles no longer holds fails the whole bind.
  if (session == sessions.end()) return shell::Error{"文件会话已变化"};
  const SavedFile& file = session->second;
  std::optional<std::string> saved;
  if (draft.dirty) saved = file.document.text();
  return std::optional<Binding>(Binding{file.path.native(), std::move(saved)});
}

}  // namespace

shell::Result<Workspace<Checkpoint>> bind(Workspace<Draft> snapshot, OpenFiles& files) {
  if (snapshot.tabs.size() > tab_limit) return shell::Error{"打开的文档过多，无法恢复整个工作区"};
  auto locked = files.lock();
  if (!locked) return locked.error();
  const Sessions& sessions = **locked;

  Workspace<Checkpoint> stored{.tabs = {}, .active = snapshot.active, .missing = {}};
  stored.tabs.reserve(snapshot.tabs.size());
  for (Draft& draft : snapshot.tabs) {
    if (!within_limits(draft)) return shell::Error{std::string(over_limit)};
    auto binding = bind_tab(draft, sessions);
    if (!binding) return binding.error();
    // The id is cleared so session ids never reach the file; the binding now carries the path.
    draft.native_id.reset();
    stored.tabs.push_back({std::move(draft), std::move(*binding)});
  }
  return stored;
}

std::optional<shell::Error> checkpoint(const shell::App& app, OpenFiles& files, Workspace<Draft> snapshot) {
  auto bound = bind(std::move(snapshot), files);
  if (!bound) return bound.error();
  std::string bytes = write_workspace_file(std::move(*bound));
  if (bytes.size() > file_limit) return shell::Error{"工作区恢复数据超过 64 MiB"};
  return write_file(path(app), bytes);
}

shell::Answer checkpoint_workspace(CallContext& context, Call& call) {
  auto snapshot = read_snapshot(std::move(call.args[0]));
  if (!snapshot) return snapshot.error();
  if (auto error = checkpoint(context.app, context.files, std::move(*snapshot))) return std::move(*error);
  return shell::Json(nullptr);
}

}  // namespace vessa::recovery
