#pragma once
// Bringing the stored workspace back at start: bound files re-opened as new
// sessions, unreadable ones reported, unreferenced attachments pruned.
#include <chrono>
#include <filesystem>
#include <optional>

#include "core/app/command_table.h"
#include "core/files/open_files.h"
#include "core/recovery/recovery.h"

namespace vessa::recovery {

using Restored = std::optional<Workspace<Draft>>;  // nullopt: nothing stored

// Reads the workspace file at `path` and registers a session for each bound tab
// it keeps. The caller holds the OpenFiles lock and passes the locked sessions.
shell::Result<Restored> restore(const std::filesystem::path& path, Sessions& sessions);

// Under the lock: removes the temporary files crashes left in the data
// directory, restores, then prunes the media cache down to the attachments of
// the restored tabs, as of `now`.
shell::Result<Restored> recover(const shell::App& app, OpenFiles& files, std::chrono::system_clock::time_point now);

// Command body: no arguments, answers the workspace or null.
shell::Answer recover_workspace(CallContext& context, Call& call);

}  // namespace vessa::recovery
