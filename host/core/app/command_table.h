#pragma once
// The commands the page may call: names, argument keys and types, where they run.
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vessa {

class OpenFiles;
class Runtime;

enum class ArgType { SessionId, SessionIdOrNull, Text, Object };

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// Main: inline on the main thread. Async: a task on a worker. Blocking: a task
// that waits on a panel or a download, on the runtime's blocking pool.
enum class RunsOn { Main, Async, Blocking };
enum class Input { Arguments, Binary };

// What the dispatcher supplies to a command body besides its arguments.
struct CallContext {
  shell::App& app;
  shell::Window& window;
  Runtime& runtime;
  OpenFiles& files;
};

// Decoded arguments, in the order of the command's ArgSpecs; `binary` holds the
// body of a command whose Input is Binary.
struct Call {
  std::vector<shell::Json> args;
  shell::Bytes binary;
};

using Body = shell::Answer (*)(CallContext&, Call&);

struct Command {
  std::string_view name;
  Input input;
  std::vector<ArgSpec> args;
  RunsOn runs_on;
  Body body;
};

const std::vector<Command>& command_table();

}  // namespace vessa
