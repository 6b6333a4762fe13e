#pragma once
// What a file panel's choice is as local paths.
#include <gio/gio.h>

#include <filesystem>
#include <vector>

#include "shell/shell.h"

namespace vessa::shell::gtk {

// The local path of every chosen file, in order. A location without one (a
// network place the system offers no path for) fails the whole choice with a
// text naming it, rather than vanishing from it.
Result<std::vector<std::filesystem::path>> local_paths(GSList* files);

}  // namespace vessa::shell::gtk
