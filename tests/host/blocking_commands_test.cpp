// Commands that wait on a panel run on the blocking pool: however many of them
// wait, the workers stay free for checkpoints and the other commands.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <vector>

#include "core/app/dispatcher.h"
#include "fake_shell.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Json;

// Open panels that stay on screen until the test lets them go, then are dismissed.
class ParkedDialogs : public NoDialogs {
 public:
  explicit ParkedDialogs(std::ptrdiff_t panels) : shown(panels) {}
  shell::Result<std::vector<fs::path>> open_files(shell::Window&, const shell::FileFilter&) override {
    shown.count_down();
    dismissed.wait();
    return std::vector<fs::path>{};
  }

  std::latch shown;
  std::shared_future<void> dismissed;
};

class ParkedApp : public FakeApp {
 public:
  ParkedApp(FakeWindow& window, fs::path data_dir, std::ptrdiff_t panels)
      : FakeApp(window, std::move(data_dir)), panels(panels) {}
  shell::Dialogs& dialogs() override { return panels; }
  ParkedDialogs panels;
};

TEST(BlockingCommands, ACheckpointRunsWhilePanelsOccupyAsManyThreadsAsThereAreWorkers) {
  constexpr std::size_t workers = 2;
  TempDir dir;
  FakeWindow window;
  ParkedApp app(window, dir / "data", workers);
  OpenFiles files;
  Runtime runtime(workers, 8);
  Gate dismiss;
  app.panels.dismissed = dismiss.opened();
  Dispatcher dispatcher(app, runtime, files, command_table());

  std::vector<Caller> opens(workers);
  for (auto& open : opens) dispatcher.dispatch(open.call("open_documents", Json::object(), &window));
  app.panels.shown.wait();

  Caller checkpoint;
  dispatcher.dispatch(
      checkpoint.call("checkpoint_workspace", Json{{"workspace", {{"tabs", Json::array()}, {"active", 0}}}}, &window));
  EXPECT_EQ(json_of(checkpoint.wait().answer), nullptr);
  EXPECT_TRUE(fs::is_regular_file(app.data_dir() / "workspace-v1.json"));
  EXPECT_FALSE(opens.front().replied());
}

}  // namespace
}  // namespace vessa::test
