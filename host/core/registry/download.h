#pragma once
// Fetching the package with the system's curl, no shell in between.
#include <string>
#include <variant>

#include "shell/shell.h"

namespace vessa::registry {

struct Download {
  bool succeeded = false;  // curl exited with status 0
  std::string body;        // standard output, cut one byte past the package limit
  std::string diagnostics;  // standard error, kept short; never shown
};

// Runs "/usr/bin/curl" with the fixed options and `url` last, and waits for it.
// Fails with the system's text when curl cannot be started.
std::variant<Download, shell::Error> download(const std::string& url);

}  // namespace vessa::registry
