/*
 * Runs curl as a child process and collects what it prints. download makes two close-on-exec pipes
 * and points the child's output and error at their write ends, with its input from /dev/null. It
 * then closes its own write ends, so drain sees end of file once curl exits. drain reads both
 * pipes until both close, and a stop request during that time kills curl. wait_for reaps the child
 * before its exit status is judged.
 */
#include "core/registry/download.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "core/files/system.h"
#include "core/registry/verify.h"

extern char** environ;

namespace vessa::registry {

namespace {

using files::UniqueFd;

// An absolute path, so posix_spawn runs this file without searching PATH.
constexpr const char* curl = "/usr/bin/curl";
constexpr std::size_t diagnostics_limit = 16'384;

struct Pipe {
  UniqueFd read, write;
};

shell::Result<Pipe> make_pipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of the child; the dup2 file actions give it only its own
  // copies, as descriptors 1 and 2.
  if (::pipe2(fds, O_CLOEXEC) != 0) return files::system_error(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Owns the file actions: they are initialised on construction and destroyed at scope exit. Copying
// is deleted, since a copy would destroy them twice.
class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Both pipes are drained together so curl never blocks on a full one; bytes
// past a limit are read and dropped.
std::optional<shell::Error> drain(UniqueFd out, UniqueFd err, std::string& body, std::string& diagnostics) {
  std::array<pollfd, 2> fds{pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
  std::array<std::string*, 2> sinks{&body, &diagnostics};
  // The body keeps one byte past package_limit, so a body that is too long still shows as longer
  // than the limit.
  std::array<std::size_t, 2> limits{package_limit + 1, diagnostics_limit};
  std::array<char, 65'536> chunk;
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return files::system_error(errno);
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A closed pipe's fd is set to -1, which poll ignores.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t count = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return files::system_error(errno);
      if (count == 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      // Example: with limit 10, 8 bytes kept and 5 read, room is 2 and only 2 are appended. Once
      // the sink is full, reads continue only to empty the pipe.
      std::size_t room = limits[i] - std::min(limits[i], sinks[i]->size());
      sinks[i]->append(chunk.data(), std::min<std::size_t>(room, count));
    }
  }
  return std::nullopt;
}

shell::Result<int> wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return files::system_error(errno);
  }
  return status;
}

}  // namespace

shell::Result<Download> download(const std::string& url, std::stop_token cancelled) {
  auto out = make_pipe();
  if (!out) return out.error();
  auto err = make_pipe();
  if (!err) return err.error();
  Pipe& stdout_pipe = *out;
  Pipe& stderr_pipe = *err;

  SpawnActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.get(), stdout_pipe.write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), stderr_pipe.write.get(), STDERR_FILENO);

  // "--disable" must come first: it only works as curl's first argument.
  std::vector<std::string> arguments{curl, "--disable", "--fail", "--silent", "--show-error",
                                     "--max-time", "12", "--max-filesize", "262144",
                                     "--proto", "=https,http", "--noproxy", "localhost,127.0.0.1",
                                     url};
  // argv points into `arguments`, which stays alive until posix_spawn returns.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno.
  if (int error = ::posix_spawn(&child, curl, actions.get(), nullptr, argv.data(), environ)) {
    return files::system_error(error);
  }
  // Our copies of the write ends must close, or the reads never see the end.
  stdout_pipe.write = UniqueFd();
  stderr_pipe.write = UniqueFd();

  Download result;
  std::optional<shell::Error> drained;
  {
    // Gone before the child is reaped, so the signal can never reach a reused pid.
    std::stop_callback kill_curl(cancelled, [child] { ::kill(child, SIGKILL); });
    drained = drain(std::move(stdout_pipe.read), std::move(stderr_pipe.read), result.body, result.diagnostics);
  }
  // The child is reaped even when draining failed, so it is never left unreaped.
  auto status = wait_for(child);
  if (drained) return std::move(*drained);
  if (!status) return status.error();
  // A curl killed by a signal, including on a stop request, has not exited normally and counts as
  // failed; so does any nonzero exit status.
  result.succeeded = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  return result;
}

}  // namespace vessa::registry
