/*
 * Turns files handed over by other programs into a local path when one exists, and otherwise into
 * a NonLocalFile that keeps the address.
 */
#include "handed_files.h"

#include "gobject_ptr.h"

namespace vessa::shell::gtk {

HandedFile handed_file(GFile* file) {
  if (GCharPtr path{g_file_get_path(file)}) return std::filesystem::path(path.get());
  return NonLocalFile{GCharPtr(g_file_get_uri(file)).get()};
}

HandedFile handed_uri(const char* uri) {
  gchar* raw_host = nullptr;
  GCharPtr path{g_filename_from_uri(uri, &raw_host, nullptr)};
  GCharPtr host{raw_host};
  // "file://elsewhere/x.md" names a file on another machine.
  bool local_host = !host || g_str_equal(host.get(), "localhost") || g_str_equal(host.get(), g_get_host_name());
  if (path && local_host) return std::filesystem::path(path.get());
  return NonLocalFile{uri};
}

}  // namespace vessa::shell::gtk
