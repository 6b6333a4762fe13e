/*
 * Drives the lifecycle handlers with a one-window fake app and a window that records what it
 * emits. The tests check which menu choices reach the page, and that close and exit requests are
 * refused and passed to the page while the main window is open.
 */
#include "core/app/lifecycle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vessa {
namespace {

using Emitted = std::pair<std::string, shell::Json>;

class RecordingWindow : public shell::Window {
 public:
  std::string_view label() const override { return "main"; }
  bool emit(std::string_view event, const shell::Json& payload) override {
    emitted.emplace_back(std::string(event), payload);
    return deliverable;
  }
  std::optional<shell::Error> destroy() override { return shell::Error{"not in tests"}; }

  std::vector<Emitted> emitted;
  bool deliverable = true;
};

class OneWindowApp : public shell::App {
 public:
  // The window is found only while open is set and only under the label "main", so clearing open
  // stands for a closed main window.
  shell::Window* window(std::string_view label) override { return open && label == "main" ? &main : nullptr; }
  void emit(std::string_view event, const shell::Json& payload) override { main.emit(event, payload); }
  const std::filesystem::path& data_dir() const override { return dir; }
  // Throwing makes a test fail loudly if a handler reaches for dialogs or the clipboard.
  shell::Dialogs& dialogs() override { throw std::logic_error("no dialogs"); }
  bool set_clipboard_text(std::string_view) override { throw std::logic_error("no clipboard"); }

  RecordingWindow main;
  bool open = true;
  std::filesystem::path dir;
};

TEST(MenuChoice, ForwardsOnlyProgramItemsToThePage) {
  // Only ids that begin with the lowercase prefix "file-" are forwarded, even with nothing after
  // the dash. "file", "File-save" and "xfile-open" are not forwarded.
  const std::pair<const char*, bool> cases[] = {
      {"file-save-as", true}, {"file-new", true}, {"file-", true}, {"file", false},
      {"File-save", false},   {"quit", false},    {"", false},     {"xfile-open", false},
  };
  for (const auto& [id, forwarded] : cases) {
    SCOPED_TRACE(id);
    OneWindowApp app;
    lifecycle::on_menu(app, id);
    if (forwarded) {
      EXPECT_EQ(app.main.emitted, (std::vector<Emitted>{{"desktop-file-menu", shell::Json(id)}}));
    } else {
      EXPECT_TRUE(app.main.emitted.empty());
    }
  }
}

TEST(MenuChoice, IgnoredWithoutTheMainWindow) {
  OneWindowApp app;
  app.open = false;
  lifecycle::on_menu(app, "file-save");
  EXPECT_TRUE(app.main.emitted.empty());
}

TEST(CloseRequest, IsRefusedAndAskedOfThePageEvenWhenDeliveryFails) {
  for (bool deliverable : {true, false}) {
    RecordingWindow window;
    window.deliverable = deliverable;
    shell::Request close;
    // The request is refused whether or not the window takes the event, which leaves the decision
    // to close to the page.
    lifecycle::on_close_requested(window, close);
    EXPECT_TRUE(close.refused());
    EXPECT_EQ(window.emitted, (std::vector<Emitted>{{"desktop-close", nullptr}}));
  }
}

TEST(ExitRequest, RefusedWhileTheWindowIsOpen) {
  OneWindowApp app;
  shell::Request exit;
  lifecycle::on_exit_requested(app, exit);
  EXPECT_TRUE(exit.refused());
  EXPECT_EQ(app.main.emitted, (std::vector<Emitted>{{"desktop-close", nullptr}}));
}

TEST(ExitRequest, ProceedsOnceTheWindowIsGone) {
  OneWindowApp app;
  app.open = false;
  shell::Request exit;
  lifecycle::on_exit_requested(app, exit);
  // With no main window, nothing is asked of the page and the exit goes ahead.
  EXPECT_FALSE(exit.refused());
  EXPECT_TRUE(app.main.emitted.empty());
}

}  // namespace
}  // namespace vessa
