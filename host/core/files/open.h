#pragma once
// The commands that start and end file sessions.
#include "core/app/command_table.h"

namespace vessa::files {

// Shows the open panel, then opens each chosen document into a session.
shell::Answer open_documents(CallContext& context, Call& call);
// Ends the session `id`, if there is one.
shell::Answer forget_document(CallContext& context, Call& call);

}  // namespace vessa::files
