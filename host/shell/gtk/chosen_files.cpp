/*
 * Converts the GFile list a file chooser returns into local paths, stopping at the first file that
 * has none.
 */
#include "chosen_files.h"

#include <string>

#include "gobject_ptr.h"

namespace vessa::shell::gtk {

Result<std::vector<std::filesystem::path>> local_paths(GSList* files) {
  std::vector<std::filesystem::path> paths;
  for (GSList* file = files; file; file = file->next) {
    GCharPtr path(g_file_get_path(G_FILE(file->data)));
    if (!path) {
      GCharPtr name(g_file_get_parse_name(G_FILE(file->data)));
      // Returns at once, so any paths gathered so far are dropped; the parse name gives the
      // location in readable form.
      return Error{"所选位置不是本地文件：" + std::string(name.get())};
    }
    paths.emplace_back(path.get());
  }
  return paths;
}

}  // namespace vessa::shell::gtk
