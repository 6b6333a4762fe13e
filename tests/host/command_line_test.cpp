/*
 * Checks command_line::parse, help_text and version_text. outcome flattens each parse result into
 * one line, so one table of argument lists covers the rules. The rules are: --automation is
 * accepted anywhere, a lone "-" is a file, the first "--" ends options, --serve takes an optional
 * port from 0 to 65535 and defaults to 1420, --help wins over a later unknown option, and an empty
 * file name is an error.
 */
#include "core/app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace vessa::command_line {
namespace {

using Args = std::vector<std::string>;

// What a parse came to, in one comparable line.
std::string outcome(const Parsed& parsed) {
  if (auto* launch = std::get_if<Launch>(&parsed)) {
    std::string text = launch->automation ? "launch automation" : "launch";
    // Each file is put in brackets, so empty names and their order show up in the expected line.
    for (const auto& file : launch->files) text += " [" + file + "]";
    return text;
  }
  if (auto* serve = std::get_if<Serve>(&parsed)) return "serve " + std::to_string(serve->port);
  if (std::holds_alternative<ShowHelp>(parsed)) return "help";
  if (std::holds_alternative<ShowVersion>(parsed)) return "version";
  // Any result not matched above is read as a UsageError. std::get throws if it holds some other
  // alternative.
  return "usage error: " + std::get<UsageError>(parsed).text;
}

struct Case {
  Args arguments;
  std::string expected;
};

TEST(CommandLine, ParsesFilesOptionsAndTheirMistakes) {
  // For a Serve result only the port is printed, so "--serve --automation" checks that it still
  // serves on 1420, not what happens to the flag.
  const std::vector<Case> cases{
      {{}, "launch"},
      {{"notes.md"}, "launch [notes.md]"},
      {{"a.md", "../b.txt", "/abs/c.json"}, "launch [a.md] [../b.txt] [/abs/c.json]"},
      {{"--automation", "a.md"}, "launch automation [a.md]"},
      {{"a.md", "--automation"}, "launch automation [a.md]"},
      // A lone "-" is a name, not an option.
      {{"-"}, "launch [-]"},
      // After "--" everything is a file, options included.
      {{"--", "--help", "-x.md"}, "launch [--help] [-x.md]"},
      {{"a.md", "--", "--", "b.md"}, "launch [a.md] [--] [b.md]"},
      {{"--serve"}, "serve 1420"},
      {{"--serve", "8080"}, "serve 8080"},
      {{"--serve", "0"}, "serve 0"},
      {{"--serve", "--automation"}, "serve 1420"},
      {{"--serve", "65536"}, "usage error: 端口无效 \"65536\"（须为 0 到 65535）"},
      {{"--serve", "notes.md"}, "usage error: --serve 不打开文件 \"notes.md\""},
      {{"--help"}, "help"},
      {{"a.md", "--help", "--bogus"}, "help"},
      {{"--version"}, "version"},
      {{"--bogus"}, "usage error: 未知选项 \"--bogus\""},
      {{"a.md", "-x"}, "usage error: 未知选项 \"-x\""},
      {{"--serve=8080"}, "usage error: 未知选项 \"--serve=8080\""},
      {{"a.md", ""}, "usage error: 文件名为空"},
      {{"--", ""}, "usage error: 文件名为空"},
  };
  for (const auto& [arguments, expected] : cases) {
    std::string joined;
    // Each argument gets a leading space, so the failure message lists the exact arguments.
    for (const auto& argument : arguments) joined += " " + argument;
    EXPECT_EQ(outcome(parse(arguments)), expected) << "arguments:" << joined;
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheEnvironmentItReads) {
  std::string help = help_text();
  EXPECT_TRUE(help.starts_with("用法：vessa-markdown [选项…] [文件…]\n"));
  // find matches substrings anywhere in the help text, so neither order nor placement is checked.
  for (const char* expected : {"--serve [端口]", "--automation", "--help", "--version", "XDG_DATA_HOME", "HOME",
                               "VESSA_REGISTRY_URL", "DBUS_SESSION_BUS_ADDRESS", "app.vessa.editor", "1420"}) {
    EXPECT_NE(help.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(help.find('@'), std::string::npos);
}

// The whole version line is compared exactly, trailing newline included.
TEST(CommandLine, VersionIsTheProductAndItsVersion) { EXPECT_EQ(version_text(), "Vessa Markdown 0.1.4\n"); }

}  // namespace
}  // namespace vessa::command_line
