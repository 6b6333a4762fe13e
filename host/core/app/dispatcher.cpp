/*
 * Turns one page call into a command run. dispatch looks the name up in the table and requires a
 * calling window. It then has decode_call check the body against the command's Input and ArgSpecs.
 * Finally it runs the body inline, or wraps it with its reply into a task for the worker or
 * blocking pool. An error at any step goes back through the invocation's reply, and the body does
 * not run.
 */
#include "core/app/dispatcher.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <utility>

namespace vessa {

namespace {

// Accepts integers from 0 to 4294967295 whether stored signed or unsigned, so -1 and 4294967296
// both fail; a value of neither integer kind, such as 1.5, fails too.
bool is_session_id(const shell::Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    return number >= 0 && number <= std::numeric_limits<std::uint32_t>::max();
  }
  return false;
}

bool matches(ArgType type, const shell::Json& value) {
  switch (type) {
    case ArgType::SessionId: return is_session_id(value);
    case ArgType::SessionIdOrNull: return value.is_null() || is_session_id(value);
    case ArgType::Text: return value.is_string();
    case ArgType::Object: return value.is_object();
  }
  return false;
}

std::string_view describe(ArgType type) {
  switch (type) {
    case ArgType::SessionId: return "a session id (an integer from 0 to 4294967295)";
    case ArgType::SessionIdOrNull: return "a session id (an integer from 0 to 4294967295) or null";
    case ArgType::Text: return "a string";
    case ArgType::Object: return "an object";
  }
  return "";
}

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

// Walks the spec, not the object, so undeclared keys are ignored, and the first missing or
// mistyped key ends the decode; each accepted value is moved out of the object into call.args in
// spec order.
shell::Result<Call> decode_arguments(const Command& command, shell::Json& object) {
  Call call;
  for (const auto& arg : command.args) {
    auto found = object.find(arg.key);
    if (found == object.end()) {
      return shell::Error{"missing argument " + quoted(arg.key) + " for command " + quoted(command.name)};
    }
    if (!matches(arg.type, *found)) {
      return shell::Error{"invalid argument " + quoted(arg.key) + " for command " + quoted(command.name) +
                          ": expected " + std::string(describe(arg.type))};
    }
    call.args.push_back(std::move(*found));
  }
  return call;
}

// A body that throws a std::exception still replies, with the exception's text as an error.
shell::Answer run_body(const Command& command, CallContext context, Call& call) {
  try {
    return command.body(context, call);
  } catch (const std::exception& error) {
    return shell::Error{error.what()};
  }
}

}  // namespace

shell::Result<Call> decode_call(const Command& command, std::variant<shell::Json, shell::Bytes>& body) {
  auto* json = std::get_if<shell::Json>(&body);
  // A binary command accepts only raw bytes and takes them by move; a JSON body for it is refused.
  if (command.input == Input::Binary) {
    if (json) return shell::Error{"附件数据无效"};  // the one binary command's refusal
    return Call{{}, std::move(std::get<shell::Bytes>(body))};
  }
  if (!json || !json->is_object()) {
    return shell::Error{"command " + std::string(command.name) + " expects a JSON object of arguments"};
  }
  return decode_arguments(command, *json);
}

Dispatcher::Dispatcher(shell::App& app, Runtime& runtime, OpenFiles& files, const std::vector<Command>& table)
    : app_(app), runtime_(runtime), files_(files), table_(table) {}

void Dispatcher::dispatch(shell::Invocation invocation) {
  const Command* command = find(invocation.command);
  if (!command) return invocation.reply(shell::Error{"unknown command: " + invocation.command});
  if (!invocation.window) return invocation.reply(shell::Error{"no calling window"});

  auto decoded = decode_call(*command, invocation.body);
  if (!decoded) return invocation.reply(std::move(decoded).error());
  auto call = std::move(*decoded);

  CallContext context{app_, *invocation.window, runtime_, files_};
  // Main bodies reply at once on the calling thread; the others capture the command pointer, the
  // context and the reply, so the table and the objects the context refers to must outlive the
  // task.
  if (command->runs_on == RunsOn::Main) return invocation.reply(run_body(*command, context, call));
  auto task = [command, context, call = std::move(call), reply = std::move(invocation.reply)]() mutable {
    reply(run_body(*command, context, call));
  };
  if (command->runs_on == RunsOn::Blocking) return runtime_.spawn_blocking(std::move(task));
  runtime_.spawn(std::move(task));
}

const Command* Dispatcher::find(std::string_view name) const {
  for (const auto& command : table_) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace vessa
