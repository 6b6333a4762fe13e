#pragma once
// Real files in a fresh directory, and a save/open panel that answers from a script.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <deque>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/app/command_table.h"
#include "core/files/open_files.h"
#include "core/app/runtime.h"
#include "fake_shell.h"

namespace vessa::test {

namespace fs = std::filesystem;

// A directory of its own under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vessa-files-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = fs::canonical(pattern);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

  // Names in the directory that start with ".tmp": leftovers of a replacement.
  std::vector<std::string> temporary_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".tmp")) names.push_back(name);
    }
    return names;
  }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline unsigned mode_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
  return info.st_mode & 07777;
}

// Panels that answer what the test queued, and remember how they were asked.
class ScriptedDialogs : public shell::Dialogs {
 public:
  using OpenAnswer = shell::Result<std::vector<fs::path>>;
  using SaveAnswer = shell::Result<std::optional<fs::path>>;

  OpenAnswer open_files(shell::Window&, const shell::FileFilter& filter) override {
    ++open_calls;
    last_filter = filter;
    return next(open_answers);
  }
  SaveAnswer save_file(shell::Window&, std::string_view suggested_name) override {
    ++save_calls;
    last_suggested_name = suggested_name;
    return next(save_answers);
  }

  std::deque<OpenAnswer> open_answers;
  std::deque<SaveAnswer> save_answers;
  int open_calls = 0;
  int save_calls = 0;
  shell::FileFilter last_filter;
  std::string last_suggested_name;

 private:
  template <class Answer>
  static Answer next(std::deque<Answer>& answers) {
    if (answers.empty()) return shell::Error{"no panel answer scripted"};
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

class ScriptedApp : public FakeApp {
 public:
  using FakeApp::FakeApp;
  shell::Dialogs& dialogs() override { return panels; }
  ScriptedDialogs panels;
};

inline shell::Json json_of(const shell::Answer& answer) {
  if (auto* error = std::get_if<shell::Error>(&answer)) throw std::runtime_error("error answer: " + error->text);
  return std::get<shell::Json>(answer);
}

// The file commands' world: a directory, panels, the registry and a runtime.
class FilesTest : public testing::Test {
 protected:
  TempDir dir;
  FakeWindow window;
  ScriptedApp app{window};
  ScriptedDialogs& panels = app.panels;
  OpenFiles files;
  Runtime runtime;
  CallContext context{app, window, runtime, files};

  // Fails the test unless the registry is usable.
  Sessions snapshot() {
    auto locked = files.lock();
    if (!locked) throw std::runtime_error(locked.error().text);
    return **locked;
  }

  // Makes the registry unusable the way a failing holder does.
  void poison() {
    try {
      auto locked = files.lock();
      (*locked)->clear();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }
};

}  // namespace vessa::test
