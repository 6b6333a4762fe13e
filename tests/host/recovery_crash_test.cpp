// Kills a checkpointing process at random moments, as a crash or a power cut
// of the app would, and checks what each kill leaves in the data directory: a
// workspace file that is whole and is one of the snapshots sent, never an
// older one than before, and no temporary file beyond the one in flight.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "core/recovery/file.h"
#include "core/recovery/json.h"
#include "core/recovery/restore.h"
#include "crash/crash_snapshot.h"
#include "fake_shell.h"
#include "files_fixture.h"

extern char** environ;

namespace vessa::test {
namespace {

constexpr int kills = 200;
constexpr int max_delay_us = 15'000;

// The checkpointing child, killed and reaped at the latest when this goes.
class Child {
 public:
  Child(const fs::path& data_dir, const fs::path& bound_file, std::uint64_t first) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    report_ = pipe_fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::string first_text = std::to_string(first);
    const char* argv[] = {VESSA_CHECKPOINT_CHILD, data_dir.c_str(), bound_file.c_str(), first_text.c_str(), nullptr};
    int spawned = ::posix_spawn(&pid_, VESSA_CHECKPOINT_CHILD, &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) {
      ::close(report_);
      throw std::runtime_error("cannot start " VESSA_CHECKPOINT_CHILD);
    }
  }
  ~Child() {
    if (pid_ > 0) kill();
    ::close(report_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Whether the child reported its recovery within 10 s.
  bool wait_recovered() {
    pollfd ready{report_, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, 10'000) == 1 && ::read(report_, &byte, 1) == 1 && byte == 'r';
  }

  // SIGKILL, then the wait status.
  int kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int report_ = -1;
};

// The file record that checkpointing snapshot n through a session of `bound_file` must store.
recovery::Workspace<recovery::Checkpoint> expected_file(std::uint64_t n, const fs::path& bound_file) {
  auto snapshot = crash::snapshot(n, SessionId{1});
  recovery::Workspace<recovery::Checkpoint> file{.tabs = {}, .active = snapshot.active, .missing = {}};
  for (auto& draft : snapshot.tabs) {
    std::optional<recovery::Binding> binding;
    if (draft.native_id) {
      binding = recovery::Binding{bound_file.string(),
                                  draft.dirty ? std::optional<std::string>(crash::bound_text) : std::nullopt};
    }
    draft.native_id.reset();
    file.tabs.push_back({std::move(draft), std::move(binding)});
  }
  return file;
}

// The number of the snapshot the workspace file holds (nullopt: no file yet),
// or what is wrong with the file.
std::variant<std::optional<std::uint64_t>, std::string> stored_snapshot(const fs::path& data_dir,
                                                                        const fs::path& bound_file) {
  auto text = recovery::read_file(data_dir / "workspace-v1.json");
  if (!text) return "unreadable: " + text.error().text;
  const auto& bytes = *text;
  if (!bytes) return std::nullopt;
  auto parsed = recovery::read_workspace_file(*bytes);
  if (!parsed) return "not a workspace file: " + parsed.error().text;
  auto& stored = *parsed;
  if (stored.tabs.empty()) return "no tabs";
  auto n = crash::number_of(stored.tabs[0].draft.name);
  if (!n) return "first tab is no snapshot's: " + stored.tabs[0].draft.name;
  // Compared in the writer's canonical form; a mismatch would print megabytes.
  if (recovery::write_workspace_file(std::move(stored)) !=
      recovery::write_workspace_file(expected_file(*n, bound_file)))
    return "differs from snapshot " + std::to_string(*n);
  return n;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::uint32_t chosen_seed() {
  if (const char* given = std::getenv("VESSA_CRASH_SEED")) return static_cast<std::uint32_t>(std::stoul(given));
  return std::random_device{}();
}

TEST(RecoveryCrash, AKilledCheckpointLeavesAWholeSnapshotAndAtMostOneTemporaryFile) {
  const std::uint32_t seed = chosen_seed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VESSA_CRASH_SEED=" + std::to_string(seed) +
               " repeats these delays)");
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, max_delay_us);
  TempDir data_dir;
  TempDir elsewhere;
  const fs::path bound_file = elsewhere / "bound.md";
  write_file(bound_file, crash::bound_text);

  std::optional<std::uint64_t> last;
  int mid_write = 0, advanced = 0;
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    // Each child numbers its snapshots above every earlier child's, starting at
    // another size each time, so no size is killed over and over.
    Child child(data_dir.path(), bound_file, std::uint64_t(round) * 1000 + round % 5);
    // One kill in four may land in the start itself: spawn, recovery, cleanup.
    if (round % 4 != 3) {
      ASSERT_TRUE(child.wait_recovered()) << "the child did not recover (see its message above)";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    int status = child.kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself (see its message above), status " << status;

    auto temporaries = data_dir.temporary_files();
    ASSERT_LE(temporaries.size(), 1u) << "temporary files pile up: " << joined(temporaries);
    mid_write += static_cast<int>(temporaries.size());

    auto stored = stored_snapshot(data_dir.path(), bound_file);
    auto* problem = std::get_if<std::string>(&stored);
    ASSERT_FALSE(problem) << "workspace file after the kill " << *problem;
    auto n = std::get<std::optional<std::uint64_t>>(stored);
    if (last) {
      ASSERT_TRUE(n) << "the workspace file is gone";
      ASSERT_GE(*n, *last) << "the workspace file went back to an older snapshot";
    }
    if (n != last) ++advanced;
    last = n;
  }
  std::printf("%d kills, %d inside a write, the stored snapshot advanced %d times, seed %u\n", kills, mid_write,
              advanced, seed);
  EXPECT_GT(mid_write, 0) << "no kill landed inside a write, so none tested one";
  ASSERT_TRUE(last) << "no checkpoint ever completed";

  // The next start recovers the last snapshot whole, and nothing of the crashes is left.
  FakeWindow window;
  FakeApp app(window, data_dir.path());
  OpenFiles files;
  Runtime runtime;
  CallContext context{app, window, runtime, files};
  Call call;
  shell::Json restored = json_of(recovery::recover_workspace(context, call));
  EXPECT_EQ(restored["tabs"][0]["name"], crash::tab_name(*last));
  EXPECT_TRUE(restored["tabs"][0]["source"] == crash::draft_text(*last));
  EXPECT_EQ(restored["missing"], shell::Json::array());
  EXPECT_EQ(data_dir.temporary_files(), std::vector<std::string>());
}

}  // namespace
}  // namespace vessa::test
