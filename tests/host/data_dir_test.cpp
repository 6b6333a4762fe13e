/*
 * Checks data_dir. It joins the app name to XDG_DATA_HOME when that is absolute, otherwise to
 * HOME/.local/share. It throws when HOME is unset or relative. ScopedEnv sets each variable for
 * one scope and restores the previous value when it is destroyed.
 */
#include "core/app/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace vessa {
namespace {

// Sets or clears an environment variable for the test and puts it back after.
class ScopedEnv {
 public:
  // The old value is captured before the change; a nullopt value removes the variable rather than
  // setting it empty.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Points at the caller's string, which must outlive this object; the literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DataDir, FollowsTheXdgRules) {
  struct Case {
    std::optional<std::string> xdg_data_home;
    std::string expected;
  };
  // Empty and relative XDG_DATA_HOME values are both ignored, and the result falls back to HOME.
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/app.vessa.editor"},
      {std::nullopt, "/home/tester/.local/share/app.vessa.editor"},
      {"", "/home/tester/.local/share/app.vessa.editor"},
      {"relative/share", "/home/tester/.local/share/app.vessa.editor"},
  };
  ScopedEnv home("HOME", "/home/tester");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg_data_home.value_or("(unset)"));
    // Scoped to the loop body so each case restores XDG_DATA_HOME before the next one sets it.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
    EXPECT_EQ(data_dir("app.vessa.editor"), c.expected);
  }
}

TEST(DataDir, FailsWithoutAnAbsoluteHome) {
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  // Both an unset HOME and a relative one must throw.
  for (auto home : {std::optional<std::string>(), std::optional<std::string>("home/tester")}) {
    ScopedEnv scoped("HOME", home);
    EXPECT_THROW(data_dir("app.vessa.editor"), std::runtime_error);
  }
}

}  // namespace
}  // namespace vessa
