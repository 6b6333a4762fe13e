/*
 * Decodes the page's Base64 export and asks for a target through the save panel. It writes the
 * file only when the user kept the proposed extension and no open session uses that path.
 */
#include "core/files/export_file.h"

#include <string>
#include <utility>

#include "core/files/base64.h"
#include "core/files/names.h"
#include "core/files/target.h"
#include "core/files/write.h"
#include "core/files/open_files.h"

namespace vessa::files {

namespace {

const shell::Error too_large{"导出文件超过 32 MiB"};

bool is_open(const Sessions& sessions, const std::filesystem::path& path) {
  for (const auto& [id, session] : sessions)
    if (session.path == path) return true;
  return false;
}

}  // namespace

shell::Answer save_export(CallContext& context, Call& call) {
  const auto& name = call.args.at(0).get_ref<const std::string&>();
  const auto& base64 = call.args.at(1).get_ref<const std::string&>();

  // This is checked before decoding, so oversized text is never decoded. The limit rounds up to
  // 33,554,433 bytes, one more than export_limit, which is why the decoded size is checked again.
  if (base64.size() > export_base64_limit) return too_large;
  auto data = decode_base64(base64);
  if (!data) return shell::Error{"无法读取导出数据"};
  if (data->size() > export_limit) return too_large;

  // The page named the file for its type; the user picks where it goes, not what it is.
  auto proposed = extension(name);
  auto chosen = save_target(context, name);
  if (!chosen) return chosen.error();
  const auto& location = *chosen;
  if (!location) return shell::Json(false);
  if (extension(*location) != proposed) return shell::Error{"保存时请保留导出文件的扩展名"};

  auto path = target_path(*location);
  if (!path) return path.error();

  // The sessions stay locked through the write, so the open check and the replacement see the same
  // set of sessions.
  auto locked = context.files.lock();
  if (!locked) return locked.error();
  if (is_open(**locked, *path)) return shell::Error{"目标已经在当前窗口中打开，请选择其他文件名"};

  auto written = replace_file(*path, *data);
  if (!written) return written.error();
  return shell::Json(true);
}

}  // namespace vessa::files
