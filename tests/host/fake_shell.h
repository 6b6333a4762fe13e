#pragma once
// Stand-ins for the platform shell: enough of an App and a Window for calls to
// reach command bodies without a real window.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <variant>

#include "shell/shell.h"

namespace vessa::test {

class FakeWindow : public shell::Window {
 public:
  std::string_view label() const override { return "main"; }
  bool emit(std::string_view, const shell::Json&) override { return true; }
  std::optional<shell::Error> destroy() override {
    ++destroyed;
    return destroy_error;
  }

  int destroyed = 0;
  std::optional<shell::Error> destroy_error;
};

class NoDialogs : public shell::Dialogs {
 public:
  shell::Result<std::vector<std::filesystem::path>> open_files(shell::Window&, const shell::FileFilter&) override {
    return shell::Error{"no panels in tests"};
  }
  shell::Result<std::optional<std::filesystem::path>> save_file(shell::Window&, std::string_view) override {
    return shell::Error{"no panels in tests"};
  }
};

class FakeApp : public shell::App {
 public:
  // Without a data directory the app points at one that does not exist, so a
  // test that writes there by mistake fails instead of touching the disk.
  explicit FakeApp(FakeWindow& window, std::filesystem::path data_dir = "/nonexistent/vessa-test")
      : window_(window), data_dir_(std::move(data_dir)) {}
  shell::Window* window(std::string_view label) override { return label == "main" ? &window_ : nullptr; }
  void emit(std::string_view, const shell::Json&) override {}
  const std::filesystem::path& data_dir() const override { return data_dir_; }
  shell::Dialogs& dialogs() override { return dialogs_; }
  // A refusing clipboard ends up cleared, like a real one.
  bool set_clipboard_text(std::string_view text) override {
    clipboard = clipboard_refuses ? "" : std::string(text);
    return !clipboard_refuses;
  }

  std::optional<std::string> clipboard;  // nullopt: never written
  bool clipboard_refuses = false;

 private:
  FakeWindow& window_;
  std::filesystem::path data_dir_;
  NoDialogs dialogs_;
};

// One call from the page: builds the Invocation and collects its single reply
// together with the thread that sent it.
class Caller {
 public:
  struct Reply {
    shell::Answer answer;
    std::thread::id thread;
  };

  shell::Invocation call(std::string command, std::variant<shell::Json, shell::Bytes> body, shell::Window* window) {
    return {std::move(command), std::move(body), window, [promise = promise_](shell::Answer answer) {
              promise->set_value({std::move(answer), std::this_thread::get_id()});
            }};
  }

  bool replied() const { return reply_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

  const Reply& wait() {
    if (reply_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      throw std::runtime_error("no reply within 10 s");
    }
    return reply_.get();
  }

 private:
  std::shared_ptr<std::promise<Reply>> promise_ = std::make_shared<std::promise<Reply>>();
  std::shared_future<Reply> reply_ = promise_->get_future().share();
};

// Holds waiting threads until it goes out of scope, whatever happened before:
// declared after the runtime whose tasks wait on it, a failed assertion cannot
// leave the runtime joining threads that never wake.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { open_.set_value(); }
  std::shared_future<void> opened() const { return opened_; }

 private:
  std::promise<void> open_;
  std::shared_future<void> opened_ = open_.get_future().share();
};

// The error text of an answer, or a note of what came instead, for assertions.
inline std::string error_text(const shell::Answer& answer) {
  if (auto* error = std::get_if<shell::Error>(&answer)) return error->text;
  if (auto* json = std::get_if<shell::Json>(&answer)) return "(not an error: " + json->dump() + ")";
  return "(not an error: " + std::to_string(std::get<shell::Bytes>(answer).size()) + " bytes)";
}

}  // namespace vessa::test
