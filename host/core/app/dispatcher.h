#pragma once
// Routes one page call to its command: exact-name lookup, argument decoding,
// then the body inline (Main) or as a runtime task (Async, Blocking).
#include <optional>
#include <string>
#include <vector>

#include "core/app/command_table.h"
#include "core/files/open_files.h"
#include "core/app/runtime.h"

namespace vessa {

// Checks and decodes a call's body against a command; the error text names the
// command and the offending key.
shell::Result<Call> decode_call(const Command& command, std::variant<shell::Json, shell::Bytes>& body);

class Dispatcher {
 public:
  Dispatcher(shell::App& app, Runtime& runtime, OpenFiles& files, const std::vector<Command>& table);
  void dispatch(shell::Invocation invocation);

 private:
  const Command* find(std::string_view name) const;

  shell::App& app_;
  Runtime& runtime_;
  OpenFiles& files_;
  const std::vector<Command>& table_;
};

}  // namespace vessa
