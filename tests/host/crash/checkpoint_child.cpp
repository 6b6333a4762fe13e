// The app's recovery traffic, for recovery_crash_test to kill at random: it
// recovers the workspace as a start does, writes "r" to stdout, opens a session
// for the bound file and then checkpoints snapshots first, first + 1, ... through
// the real dispatcher until it is killed. Any failure ends it with status 1,
// which the test tells apart from its kill.
//
// Usage: vessa_checkpoint_child DATA_DIR BOUND_FILE FIRST
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "core/app/command_table.h"
#include "core/app/dispatcher.h"
#include "core/files/open_files.h"
#include "core/recovery/json.h"
#include "core/app/runtime.h"
#include "crash_snapshot.h"
#include "fake_shell.h"

namespace {

using namespace vessa;

int fail(const std::string& what) {
  std::fprintf(stderr, "checkpoint child: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: vessa_checkpoint_child DATA_DIR BOUND_FILE FIRST");
  const std::filesystem::path bound_file = argv[2];
  const std::uint64_t first = std::stoull(argv[3]);

  test::FakeWindow window;
  test::FakeApp app(window, argv[1]);
  OpenFiles files;
  Runtime runtime;
  Dispatcher dispatcher(app, runtime, files, command_table());
  auto call = [&](std::string command, shell::Json arguments) {
    test::Caller caller;
    dispatcher.dispatch(caller.call(std::move(command), std::move(arguments), &window));
    return caller.wait().answer;
  };

  auto recovered = call("recover_workspace", shell::Json::object());
  if (auto* error = std::get_if<shell::Error>(&recovered)) return fail("recover_workspace: " + error->text);
  if (::write(STDOUT_FILENO, "r", 1) != 1) return fail("cannot report the recovery");

  SessionId bound = [&] {
    auto locked = files.lock();
    return register_file(**locked, bound_file, test::crash::bound_text);
  }();
  for (std::uint64_t n = first;; ++n) {
    shell::Json arguments{{"workspace", recovery::to_json(test::crash::snapshot(n, bound))}};
    auto answer = call("checkpoint_workspace", std::move(arguments));
    if (auto* error = std::get_if<shell::Error>(&answer))
      return fail("checkpoint " + std::to_string(n) + ": " + error->text);
  }
}
