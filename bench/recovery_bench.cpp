// Host time of the recovery store. checkpoint_workspace is split into its
// stages (parse the call's JSON text, decode the records, validate and bind,
// serialise the file, write and flush it) for three snapshot shapes; then
// recover_workspace of a workspace file just under the 64 MiB limit. Wall time
// and the thread's CPU time, each the median of the runs.
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/read.h"
#include "core/json/write.h"
#include "core/files/open_files.h"
#include "core/recovery/checkpoint.h"
#include "core/recovery/file.h"
#include "core/recovery/json.h"
#include "core/recovery/restore.h"
#include "core/app/runtime.h"
#include "fake_shell.h"

namespace {

namespace fs = std::filesystem;
using namespace vessa;
using recovery::Checkpoint;
using recovery::Draft;
using recovery::Workspace;
using shell::Json;

// Recovery rounds are fewer than checkpoint rounds; the median of 5 is the third-fastest run
// (index 2).
constexpr int checkpoint_rounds = 15;
constexpr int recover_rounds = 5;
// Used only to express a checkpoint's CPU time as a share of one core.
constexpr double checkpoint_interval_ms = 420;

// Markdown prose with CJK, quotes, a tab and CRLF line ends: the escapes and
// multi-byte characters a real draft makes the JSON reader and writer handle.
std::string draft_text(std::size_t size, char variant) {
  // The tab, quotes and CRLF force JSON escapes, so the encoded text is longer than `size` bytes.
  const std::string line = std::string("Vessa 编辑器 line of *Markdown* with \"quotes\",\ta tab and `code` ") +
                           variant + " — 测试文本。\r\n";
  std::string text;
  // The final size is known, so one reservation avoids regrowth while appending lines.
  text.reserve(size);
  while (text.size() + line.size() <= size) text += line;
  // Padding with one ASCII byte makes the text exactly `size` bytes without splitting a multi-byte
  // character.
  text.append(size - text.size(), variant);
  return text;
}

class ScratchDir {
 public:
  // mkdtemp fills in the XXXXXX in place; the directory exists once the constructor returns.
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "vessa-recovery-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    // Errors are swallowed so the destructor never throws, including while another exception
    // unwinds.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Unwraps a result, or throws with `what` naming the stage that failed.
template <class T>
T take(shell::Result<T>&& result, const char* what) {
  if (!result) throw std::runtime_error(std::string(what) + ": " + result.error().text);
  return std::move(*result);
}

// Only the calling thread's CPU time, in milliseconds; work on other threads is not counted.
double thread_cpu_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and CPU times of one stage over the rounds.
struct Stage {
  const char* name;
  std::vector<double> wall, cpu;

  // The CPU reads enclose the wall-clock reads, so the thread-time interval covers the whole timed
  // span.
  void time(const std::function<void()>& run) {
    double cpu_start = thread_cpu_ms();
    auto start = std::chrono::steady_clock::now();
    run();
    wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(thread_cpu_ms() - cpu_start);
  }
};

// Takes a copy because nth_element reorders it. For the 15 checkpoint rounds it returns the
// element at index 7.
double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double mb_per_s(std::size_t bytes, double ms) { return static_cast<double>(bytes) / 1e3 / ms; }

void print_stages(const std::vector<Stage>& stages) {
  for (const auto& stage : stages)
    std::printf("  %-22s %9.3f ms wall %9.3f ms CPU\n", stage.name, median(stage.wall), median(stage.cpu));
}

// Runs the checkpoint's stages the way checkpoint_workspace chains them, from
// the call's JSON text to the flushed file; prints the figures.
void bench_checkpoint(const char* title, const Workspace<Draft>& snapshot, OpenFiles& files, const fs::path& file,
                      bool show_cpu_share) {
  // The argument text is built once, as a checkpoint call would carry it: an object with a
  // "workspace" member.
  const std::string argument = write_json(Json{{"workspace", recovery::to_json(snapshot)}});
  // The order matters: stage i is timed through stages[i] below, and each stage consumes the
  // previous one's output.
  std::vector<Stage> stages{{"parse (text -> Json)", {}, {}},
                            {"decode (Json -> Draft)", {}, {}},
                            {"validate + bind", {}, {}},
                            {"serialise", {}, {}},
                            {"write + fsync", {}, {}}};
  std::size_t file_size = 0;
  for (int round = 0; round < checkpoint_rounds; ++round) {
    // Declared inside the loop because each stage moves out of the previous value. Every round
    // starts from the argument text again.
    Json body;
    Workspace<Draft> decoded;
    Workspace<Checkpoint> bound;
    std::string bytes;
    stages[0].time([&] { body = std::get<Json>(read_json(argument)); });
    stages[1].time([&] { decoded = take(recovery::read_snapshot(std::move(body["workspace"])), "decode"); });
    stages[2].time([&] { bound = take(recovery::bind(std::move(decoded), files), "bind"); });
    stages[3].time([&] { bytes = recovery::write_workspace_file(std::move(bound)); });
    stages[4].time([&] {
      if (auto error = recovery::write_file(file, bytes)) throw std::runtime_error("write: " + error->text);
    });
    // The file size is the same every round, so the last round's value is reported.
    file_size = bytes.size();
  }

  // Host work is everything before the disk; the CPU share counts the write too.
  double host_ms = 0, total_cpu_ms = 0;
  // i + 1 < size leaves out the last stage, write + fsync, from host_ms. All five stages go into
  // total_cpu_ms. Both are sums of per-stage medians, not medians of per-round sums.
  for (std::size_t i = 0; i < stages.size(); ++i) {
    if (i + 1 < stages.size()) host_ms += median(stages[i].wall);
    total_cpu_ms += median(stages[i].cpu);
  }
  std::printf("%s: argument %zu bytes, file %zu bytes\n", title, argument.size(), file_size);
  print_stages(stages);
  std::printf("  parse + decode + validate + serialise: %.3f ms, %.0f MB/s of argument (goal >= 500)\n", host_ms,
              mb_per_s(argument.size(), host_ms));
  if (show_cpu_share) {
    // Example: 21 ms of CPU per checkpoint is 100 × 21 / 420 = 5 % of one core.
    std::printf("  CPU per checkpoint %.3f ms: %.1f%% of one core at one checkpoint every %.0f ms\n", total_cpu_ms,
                100 * total_cpu_ms / checkpoint_interval_ms, checkpoint_interval_ms);
  }
}

Workspace<Draft> clean_bound_tabs(OpenFiles& files, const fs::path& dir) {
  // The guard lives until the function returns, so the sessions are registered under one lock that
  // is released before the snapshot is used.
  auto locked = files.lock();
  Sessions& sessions = **locked;
  Workspace<Draft> snapshot;
  for (int i = 0; i < 256; ++i) {
    std::string name = "note-" + std::to_string(i) + ".md";
    // Each of the 256 tabs carries a registered session id and no source text, so it is clean and
    // bound rather than a draft.
    SessionId id = register_file(sessions, dir / "文稿" / name, draft_text(2000, 'a'));
    snapshot.tabs.push_back({.name = name,
                             .mode = "write",
                             .source = std::nullopt,
                             .native_id = id,
                             .sample = false,
                             .dirty = false,
                             .line = 0,
                             .media = {}});
  }
  return snapshot;
}

Workspace<Draft> dirty_drafts(int count, std::size_t size) {
  Workspace<Draft> snapshot;
  for (int i = 0; i < count; ++i) {
    // Draft i is filled with the byte 'a' + i, so the 8 drafts used here, 'a' to 'h', each differ.
    snapshot.tabs.push_back({.name = "draft-" + std::to_string(i) + ".md",
                             .mode = "write",
                             .source = draft_text(size, static_cast<char>('a' + i)),
                             .native_id = std::nullopt,
                             .sample = false,
                             .dirty = true,
                             .line = 0,
                             .media = {}});
  }
  return snapshot;
}

// Eight dirty drafts, as long as they can be for the file to stay within the limit.
std::string largest_workspace_file() {
  // Starts at 8 MiB per draft. The encoded file is larger than the raw text, so it may overshoot
  // the limit.
  std::size_t size = 8'388'608;
  for (;;) {
    Workspace<Checkpoint> file;
    for (auto& draft : dirty_drafts(8, size).tabs) file.tabs.push_back({std::move(draft), std::nullopt});
    std::string bytes = recovery::write_workspace_file(std::move(file));
    if (bytes.size() <= recovery::file_limit) return bytes;
    // Each of the 8 drafts gives up an eighth of the overshoot plus 4096 bytes of margin. Example:
    // 80,000 bytes over cuts size by 10,000 + 4,096 = 14,096, then the file is rebuilt.
    size -= (bytes.size() - recovery::file_limit) / 8 + 4096;
  }
}

void bench_recover(const fs::path& data_dir) {
  const std::string bytes = largest_workspace_file();
  // Same file name as in main, in the directory handed to the FakeApp below.
  const fs::path file = data_dir / "workspace-v1.json";
  if (auto error = recovery::write_file(file, bytes)) throw std::runtime_error("write: " + error->text);

  // Stages 0 to 3 time pieces separately; stage 4 is the whole command and stage 5 its reply text.
  std::vector<Stage> stages{{"read file", {}, {}},   {"parse file records", {}, {}}, {"restore (read..reopen)", {}, {}},
                            {"answer Json", {}, {}}, {"recover_workspace", {}, {}},  {"reply text", {}, {}}};
  test::FakeWindow window;
  test::FakeApp app(window, data_dir);
  Runtime runtime;
  for (int round = 0; round < recover_rounds; ++round) {
    std::optional<std::string> text;
    stages[0].time([&] { text = take(recovery::read_file(file), "read"); });
    // The parsed records are discarded; only parsing is timed.
    stages[1].time([&] { take(recovery::read_workspace_file(*text), "parse"); });
    // Fresh Sessions each round, so a restore never sees the previous round's reopened documents.
    Sessions sessions;
    recovery::Restored restored;
    stages[2].time([&] { restored = take(recovery::restore(file, sessions), "restore"); });
    Json restored_json;
    stages[3].time([&] { restored_json = recovery::to_json(std::move(*restored)); });
    // A new OpenFiles per round, so recover_workspace starts with no open files each time.
    OpenFiles files;
    CallContext context{app, window, runtime, files};
    Call call;
    shell::Answer answer;
    stages[4].time([&] { answer = recovery::recover_workspace(context, call); });
    stages[5].time([&] { write_json(std::get<Json>(answer)); });
  }
  std::printf("recover_workspace of a %zu-byte workspace file (8 dirty drafts):\n", bytes.size());
  print_stages(stages);
  // The whole cost the page waits for: the command plus turning its answer into text.
  double whole = median(stages[4].wall) + median(stages[5].wall);
  std::printf("  command and reply text: %.3f ms, %.0f MB/s of file\n", whole, mb_per_s(bytes.size(), whole));
}

}  // namespace

int main() {
  std::printf("median of %d runs (recover: %d); MB = 10^6 bytes\n", checkpoint_rounds, recover_rounds);
  ScratchDir scratch;
  // One path, overwritten by each checkpoint bench and then by bench_recover.
  const fs::path file = scratch.path() / "workspace-v1.json";
  {
    OpenFiles files;
    bench_checkpoint("(a) 256 clean bound tabs", clean_bound_tabs(files, scratch.path()), files, file, false);
  }
  OpenFiles files;
  bench_checkpoint("(b) one dirty 8 MiB draft", dirty_drafts(1, 8'388'608), files, file, true);
  bench_checkpoint("(c) 8 dirty drafts of 1 MiB", dirty_drafts(8, 1'048'576), files, file, false);
  bench_recover(scratch.path());
  return 0;
}
