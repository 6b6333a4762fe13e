/*
 * Copies the first argument to the clipboard after checking its UTF-8 byte length against
 * copy_limit; either failure returns an error answer.
 */
#include "core/files/clipboard_command.h"

#include <string>

namespace vessa::files {

shell::Answer copy_text(CallContext& context, Call& call) {
  const auto& text = call.args.at(0).get_ref<const std::string&>();
  if (text.size() > copy_limit) return shell::Error{"复制内容超过 8 MiB"};
  if (!context.app.set_clipboard_text(text)) return shell::Error{"无法写入剪贴板"};
  return shell::Json(nullptr);
}

}  // namespace vessa::files
