#pragma once
// The app origin: serves the compiled-in interface files, nothing from disk.
#include <webkit2/webkit2.h>

#include <vector>

#include "shell/shell.h"

namespace vessa::shell::gtk {

// `assets` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const std::vector<Asset>& assets);

}  // namespace vessa::shell::gtk
