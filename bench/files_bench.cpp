// Host time of opening and saving an 8 MiB document, each set against the
// shell doing the same disk work: `cat file > /dev/null` for the read and
// `cp file x && sync x` for the durable write of the same bytes.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "median.h"
#include "core/app/command_table.h"
#include "core/files/open.h"
#include "core/files/save.h"
#include "core/json/write.h"
#include "core/files/open_files.h"
#include "core/app/runtime.h"
#include "fake_shell.h"

namespace {

namespace fs = std::filesystem;
using namespace vessa;

// Fifteen rounds, so median_ms returns the eighth-fastest time (index 15 / 2 = 7).
constexpr int rounds = 15;
// 8 × 1024 × 1024 bytes, exactly 8 MiB.
constexpr std::size_t document_size = 8'388'608;

// Always chooses the one bench file.
class FixedPanel : public shell::Dialogs {
 public:
  explicit FixedPanel(fs::path file) : file_(std::move(file)) {}
  // The answer is always a one-element list, whatever window and filter are passed. That is why
  // the open answer is read at ["files"][0].
  shell::Result<std::vector<fs::path>> open_files(shell::Window&, const shell::FileFilter&) override {
    return std::vector<fs::path>{file_};
  }
  shell::Result<std::optional<fs::path>> save_file(shell::Window&, std::string_view) override {
    return std::optional<fs::path>(file_);
  }

 private:
  fs::path file_;
};

class BenchApp : public test::FakeApp {
 public:
  // FakeApp supplies everything else. Only dialogs() is replaced, so open and save reach the bench
  // file without a real panel.
  BenchApp(test::FakeWindow& window, fs::path file) : FakeApp(window), panel_(std::move(file)) {}
  shell::Dialogs& dialogs() override { return panel_; }

 private:
  FixedPanel panel_;
};


// Runs through the shell, so the paths built below are wrapped in single quotes. Any nonzero
// status aborts the bench with an exception.
void shell_command(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Turns a command's shell::Error answer into an exception carrying the command name, so a failed
// call ends the run instead of timing an error path.
void require(const shell::Answer& answer, const char* what) {
  if (auto* error = std::get_if<shell::Error>(&answer)) throw std::runtime_error(std::string(what) + ": " + error->text);
}

// Mostly prose-like ASCII with some multi-byte characters, so validation is not all fast path.
std::string document_text(char variant) {
  // The line mixes ASCII with multi-byte characters and ends in the variant byte. Texts built with
  // 'a' and 'b' therefore differ all through.
  const std::string line = std::string("Vessa 编辑器 line of Markdown text, ") + variant + " — 测试。\n";
  std::string text;
  while (text.size() + line.size() <= document_size) text += line;
  // Only whole lines are added above, so no multi-byte character is split. The remainder is padded
  // with the single-byte variant, making the text exactly document_size bytes.
  text.append(document_size - text.size(), variant);
  return text;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "vessa-bench-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in `pattern` in place, so pattern.data() becomes the created
  // directory's name.
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = fs::canonical(pattern);
  const fs::path file = dir / "bench.md";
  const std::string texts[2] = {document_text('a'), document_text('b')};
  // The file starts with the 'a' text; the saves below alternate between the two texts.
  std::ofstream(file, std::ios::binary) << texts[0];

  test::FakeWindow window;
  BenchApp app(window, file);
  OpenFiles files;
  Runtime runtime;
  CallContext context{app, window, runtime, files};
  // Single quotes keep the shell from splitting or expanding the temporary path.
  const std::string quoted = "'" + file.string() + "'";
  const std::string copy = "'" + (dir / "copy.md").string() + "'";

  // The read baseline: the same bytes streamed through cat with no parsing.
  double cat_ms = median_ms(rounds, [&] { shell_command("cat " + quoted + " > /dev/null"); });
  // Each round opens the file, renders the answer as JSON text, then forgets the returned id.
  // Rounds thus do not accumulate open documents.
  double open_ms = median_ms(rounds, [&] {
    Call open;
    auto answer = files::open_documents(context, open);
    require(answer, "open_documents");
    std::string json = write_json(std::get<shell::Json>(answer));
    Call forget{{std::get<shell::Json>(answer)["files"][0]["id"]}, {}};
    require(files::forget_document(context, forget), "forget_document");
  });

  // One open outside the clock supplies the answer for the JSON-only measure and the id every save
  // targets.
  Call open;
  auto opened = files::open_documents(context, open);
  require(opened, "open_documents");
  // Only write_json of an already built answer. It is printed as the part of open_ms spent making
  // the reply text.
  double dump_ms = median_ms(rounds, [&] { std::string json = write_json(std::get<shell::Json>(opened)); });
  shell::Json id = std::get<shell::Json>(opened)["files"][0]["id"];
  // The write baseline: copying the same bytes and syncing the copy to disk.
  double cp_sync_ms = median_ms(rounds, [&] { shell_command("cp " + quoted + " " + copy + " && sync " + copy); });
  // The arguments are decoded before the body runs: build them outside the clock.
  std::vector<Call> saves;
  // (i + 1) % 2 makes round 0 write the 'b' text over the 'a' file and round 1 write 'a' back, so
  // no save writes the bytes already on disk.
  for (int i = 0; i < rounds; ++i) saves.push_back(Call{{id, "bench.md", texts[(i + 1) % 2]}, {}});
  auto next_save = saves.begin();
  // median_ms calls the body exactly `rounds` times, so next_save reaches saves.end() only after
  // the last run and is never dereferenced past it.
  double save_ms = median_ms(rounds, [&] {
    auto answer = files::save_document(context, *next_save++);
    require(answer, "save_document");
    // A save that answers without an error but with a status other than "saved" would otherwise be
    // timed as a success.
    if (std::get<shell::Json>(answer)["status"] != "saved") throw std::runtime_error("save did not save");
  });

  std::printf("8 MiB document, median of %d runs\n", rounds);
  // The ratio shows how many times slower open_documents is than the bare read.
  std::printf("  open_documents (read, validate, JSON)   %8.2f ms   %5.2fx  cat file > /dev/null %8.2f ms\n", open_ms,
              open_ms / cat_ms, cat_ms);
  std::printf("    of which the answer's JSON text       %8.2f ms\n", dump_ms);
  std::printf("  save_document (2 reads, write, fsync)   %8.2f ms   %5.2fx  cp file x && sync x  %8.2f ms\n", save_ms,
              save_ms / cp_sync_ms, cp_sync_ms);
  // Reached only when every round succeeded; an exception leaves the temporary directory behind.
  fs::remove_all(dir);
  return 0;
}
