#pragma once
// Files other programs hand over (GIO files, URIs) as the core's HandedFile:
// a local path, or the address of a file that has none.
#include <gio/gio.h>

#include "shell/shell.h"

namespace vessa::shell::gtk {

HandedFile handed_file(GFile* file);
HandedFile handed_uri(const char* uri);

}  // namespace vessa::shell::gtk
