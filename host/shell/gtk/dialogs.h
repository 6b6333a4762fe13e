#pragma once
// Native open and save panels (GtkFileChooserNative), modal to the window.
#include "shell/shell.h"

namespace vessa::shell::gtk {

class ShellDialogs final : public Dialogs {
 public:
  Result<std::vector<std::filesystem::path>> open_files(Window& parent, const FileFilter& filter) override;
  Result<std::optional<std::filesystem::path>> save_file(Window& parent, std::string_view suggested_name) override;
};

}  // namespace vessa::shell::gtk
