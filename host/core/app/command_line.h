#pragma once
// The program's command line: what a launch is asked to do.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vessa::command_line {

inline constexpr std::uint16_t default_preview_port = 1420;

// Open the window; `files` as given, to be resolved against the working directory.
struct Launch {
  bool automation = false;
  std::vector<std::string> files;
};
// Serve the interface as a preview site; no window.
struct Serve {
  std::uint16_t port = default_preview_port;
};
struct ShowHelp {};
struct ShowVersion {};
// A command line the program does not understand (exit status 2).
struct UsageError {
  std::string text;
};

using Parsed = std::variant<Launch, Serve, ShowHelp, ShowVersion, UsageError>;

// Options and files may mix; "--" ends the options. --help and --version act
// as soon as they are read.
Parsed parse(const std::vector<std::string>& arguments);

std::string help_text();
std::string version_text();

}  // namespace vessa::command_line
