#pragma once
// Storing the page's snapshot: limits, binding tabs to their file sessions, writing.
#include <optional>

#include "core/app/command_table.h"
#include "core/files/open_files.h"
#include "core/recovery/recovery.h"

namespace vessa::recovery {

// Checks every tab against the limits and replaces each session id with the
// session's path (and saved text, for dirty tabs). Holds the OpenFiles lock
// for its duration only; the first failure answers.
shell::Result<Workspace<Checkpoint>> bind(Workspace<Draft> snapshot, OpenFiles& files);

// bind, then serialise and replace the workspace file.
std::optional<shell::Error> checkpoint(const shell::App& app, OpenFiles& files, Workspace<Draft> snapshot);

// Command body: argument `workspace`, answer null.
shell::Answer checkpoint_workspace(CallContext& context, Call& call);

}  // namespace vessa::recovery
