/*
 * Pins command_table() to a fixed expected list. For each position it checks the command name,
 * input kind, where the command runs, each argument key and type in order, and that the body is
 * not null.
 */
#include "core/app/command_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vessa {
namespace {

using enum ArgType;
using enum RunsOn;
using enum Input;

struct ExpectedArg {
  std::string key;
  ArgType type;
};

struct ExpectedCommand {
  std::string name;
  Input input;
  std::vector<ExpectedArg> args;
  RunsOn runs_on;
};

// The page's contract, in table order.
const std::vector<ExpectedCommand> expected_table{
    {"open_documents", Arguments, {}, Blocking},
    {"save_document", Arguments, {{"id", SessionIdOrNull}, {"name", Text}, {"source", Text}}, Blocking},
    {"forget_document", Arguments, {{"id", SessionId}}, Async},
    {"save_export", Arguments, {{"name", Text}, {"base64", Text}}, Blocking},
    {"copy_text", Arguments, {{"text", Text}}, Main},
    {"checkpoint_workspace", Arguments, {{"workspace", Object}}, Async},
    {"recover_workspace", Arguments, {}, Async},
    {"close_workspace", Arguments, {}, Main},
    {"cache_draft_media", Binary, {}, Main},
    {"read_draft_media", Arguments, {{"id", Text}}, Async},
    {"read_dropped_media", Arguments, {{"token", Text}}, Async},
    {"formatter_installed", Arguments, {}, Main},
    {"install_formatter", Arguments, {}, Blocking},
    {"read_formatter", Arguments, {}, Async},
    {"remove_formatter", Arguments, {}, Main},
    {"open_handed_files", Arguments, {}, Async},
};

TEST(CommandTable, HoldsExactlyTheSixteenCommandsWithTheirArgumentsAndPlacement) {
  const auto& table = command_table();
  // Asserted, not expected, so the indexed loop below never reads past expected_table.
  ASSERT_EQ(table.size(), expected_table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& actual = table[i];
    const auto& expected = expected_table[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.input, expected.input);
    EXPECT_EQ(actual.runs_on, expected.runs_on);
    // The body is only checked for being set. What it does is not checked here.
    EXPECT_NE(actual.body, nullptr);
    // The argument count is asserted before indexing, so expected.args[a] stays in range.
    ASSERT_EQ(actual.args.size(), expected.args.size());
    for (std::size_t a = 0; a < actual.args.size(); ++a) {
      EXPECT_EQ(actual.args[a].key, expected.args[a].key);
      EXPECT_EQ(actual.args[a].type, expected.args[a].type);
    }
  }
}

}  // namespace
}  // namespace vessa
