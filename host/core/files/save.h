#pragma once
// Saving a document: back to its session's file, or to a file chosen in the save panel.
#include <string>
#include <variant>

#include "core/app/command_table.h"
#include "core/files/open_files.h"

namespace vessa::files {

struct Saved {
  SessionId id;
  std::string name;
};
struct Conflict {};
using SaveOutcome = std::variant<Saved, Conflict, shell::Error>;

// Writes `source` over the session's file if the file still holds the session's
// saved text, checked before writing and again right before the rename.
// The caller holds the OpenFiles lock.
SaveOutcome save_existing(SessionId id, SavedFile& session, const std::string& source);

shell::Answer save_document(CallContext& context, Call& call);

}  // namespace vessa::files
