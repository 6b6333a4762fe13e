#pragma once
// The commands that start and end file sessions.
#include "core/app/command_table.h"

namespace vessa::files {

// Why a handed-over file without a local path is not opened.
inline constexpr std::string_view not_local_text = "不是本机文件";

// Queues files handed to the app and tells every page, which asks for them
// with open_handed_files when it is ready (a page still starting asks once
// its start-up is done).
void hand_over(shell::App& app, OpenFiles& files, std::vector<shell::HandedFile> handed);

// Shows the open panel, then opens each chosen document into a session.
shell::Answer open_documents(CallContext& context, Call& call);
// Opens the files handed to the app since the last call, with the same checks
// and answer as open_documents.
shell::Answer open_handed_files(CallContext& context, Call& call);
// Ends the session `id`, if there is one.
shell::Answer forget_document(CallContext& context, Call& call);

}  // namespace vessa::files
