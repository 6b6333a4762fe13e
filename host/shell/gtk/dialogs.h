#pragma once
// Native open and save panels (GtkFileChooserNative), modal to the window.
#include "shell/shell.h"

namespace vessa::shell::gtk {

class ShellDialogs final : public Dialogs {
 public:
  std::variant<std::vector<std::filesystem::path>, Error> open_files(Window& parent, const FileFilter& filter) override;
  std::variant<std::optional<std::filesystem::path>, Error> save_file(Window& parent,
                                                                      std::string_view suggested_name) override;
};

}  // namespace vessa::shell::gtk
