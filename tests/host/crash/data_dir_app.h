#pragma once
// A fake app whose application data directory is a real one.
#include <filesystem>
#include <utility>

#include "../fake_shell.h"

namespace vessa::test {

class DataDirApp : public FakeApp {
 public:
  DataDirApp(FakeWindow& window, std::filesystem::path data_dir) : FakeApp(window), data_dir_(std::move(data_dir)) {}
  const std::filesystem::path& data_dir() const override { return data_dir_; }

 private:
  std::filesystem::path data_dir_;
};

}  // namespace vessa::test
