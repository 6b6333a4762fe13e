#include "core/app/command_table.h"

#include "core/app/runtime.h"
#include "core/files/clipboard_command.h"
#include "core/files/export_file.h"
#include "core/files/open.h"
#include "core/files/save.h"
#include "core/media/dropped.h"
#include "core/media/store.h"
#include "core/recovery/checkpoint.h"
#include "core/recovery/restore.h"
#include "core/registry/registry.h"

namespace vessa {

namespace {

// Destroys the calling window directly, so no close request reaches the page
// again. Nobody is left to wait for the tasks still running: their downloads
// give up, so the process can end now rather than when the network answers.
shell::Answer close_workspace(CallContext& context, Call&) {
  if (auto error = context.window.destroy()) return *error;
  context.runtime.cancel();
  return shell::Json(nullptr);
}

}  // namespace

const std::vector<Command>& command_table() {
  using enum ArgType;
  using enum RunsOn;
  using enum Input;
  static const std::vector<Command> table{
      {"open_documents", Arguments, {}, Blocking, files::open_documents},
      {"save_document", Arguments, {{"id", SessionIdOrNull}, {"name", Text}, {"source", Text}}, Blocking,
       files::save_document},
      {"forget_document", Arguments, {{"id", SessionId}}, Async, files::forget_document},
      {"save_export", Arguments, {{"name", Text}, {"base64", Text}}, Blocking, files::save_export},
      {"copy_text", Arguments, {{"text", Text}}, Main, files::copy_text},
      {"checkpoint_workspace", Arguments, {{"workspace", Object}}, Async, recovery::checkpoint_workspace},
      {"recover_workspace", Arguments, {}, Async, recovery::recover_workspace},
      {"close_workspace", Arguments, {}, Main, close_workspace},
      {"cache_draft_media", Binary, {}, Main, media::cache_draft_media},
      {"read_draft_media", Arguments, {{"id", Text}}, Async, media::read_draft_media},
      // Pictures and audio dropped on the window, by the tokens of their event.
      {"read_dropped_media", Arguments, {{"token", Text}}, Async, media::read_dropped_media},
      {"formatter_installed", Arguments, {}, Main, registry::formatter_installed},
      {"install_formatter", Arguments, {}, Blocking, registry::install_formatter},
      {"read_formatter", Arguments, {}, Async, registry::read_formatter},
      {"remove_formatter", Arguments, {}, Main, registry::remove_formatter},
      // Files from the command line, a later launch or a drop, once the page asks.
      {"open_handed_files", Arguments, {}, Async, files::open_handed_files},
  };
  return table;
}

}  // namespace vessa
