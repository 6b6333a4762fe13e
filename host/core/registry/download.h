#pragma once
// Fetching the package with the system's curl, no shell in between.
#include <stop_token>
#include <string>

#include "shell/shell.h"

namespace vessa::registry {

struct Download {
  bool succeeded = false;  // curl exited with status 0
  std::string body;        // standard output, cut one byte past the package limit
  std::string diagnostics;  // standard error, kept short; never shown
};

// Runs "/usr/bin/curl" with the fixed options and `url` last, and waits for it.
// A stop request kills curl, which then counts as a failed download. Fails
// with the system's text when curl cannot be started.
shell::Result<Download> download(const std::string& url, std::stop_token cancelled = {});

}  // namespace vessa::registry
