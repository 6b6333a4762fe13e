/*
 * Checks decode_call, which turns a command's table entry and a request body into a Call or an
 * error text. Each entry lists named, typed arguments. Decoding looks them up by exact key in
 * table order, reports the first one that is missing or mistyped, and passes the values on as a
 * positional list in that order. A byte body is accepted only by a command that takes bytes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "core/app/command_table.h"
#include "core/app/dispatcher.h"

namespace vessa {
namespace {

using shell::Json;

// Looks the name up exactly in command_table and throws if it is absent, so a misspelt case fails
// loudly instead of checking nothing.
const Command& command(std::string_view name) {
  for (const auto& entry : command_table()) {
    if (entry.name == name) return entry;
  }
  throw std::logic_error("no command " + std::string(name));
}

// Reduces a decode result to its error text, or nullopt on success, so both outcomes compare as
// one optional.
std::optional<std::string> error_of(const shell::Result<Call>& decoded) {
  if (!decoded) return decoded.error().text;
  return std::nullopt;
}

struct Case {
  std::string command;
  std::string body;     // JSON text, parsed as the shell parses the page's call
  std::string error;    // empty: the call decodes
};

// 4294967295 is 2^32−1, the top of the accepted range; 4294967296, one past it, is refused.
const std::string session_id = "expected a session id (an integer from 0 to 4294967295)";

// Strings, fractions (even 1.0), negatives, null and booleans all fail the id check. A key in
// different letter case counts as missing, and unknown extra keys are ignored. An empty object
// sent to the byte-taking cache_draft_media gets that command's own message.
const Case cases[] = {
    {"forget_document", R"({"id":0})", ""},
    {"forget_document", R"({"id":4294967295})", ""},
    {"forget_document", R"({})", "missing argument `id` for command `forget_document`"},
    {"forget_document", R"({"ID":1})", "missing argument `id` for command `forget_document`"},
    {"forget_document", R"({"id":"1"})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"forget_document", R"({"id":1.5})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"forget_document", R"({"id":1.0})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"forget_document", R"({"id":-1})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"forget_document", R"({"id":4294967296})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"forget_document", R"({"id":null})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"forget_document", R"({"id":true})", "invalid argument `id` for command `forget_document`: " + session_id},
    {"save_document", R"({"id":null,"name":"a.md","source":""})", ""},
    {"save_document", R"({"id":7,"name":"a.md","source":"x"})", ""},
    {"save_document", R"({"id":-3,"name":"a.md","source":""})",
     "invalid argument `id` for command `save_document`: " + session_id + " or null"},
    // Keys are checked in the table's order: `id` before `name`.
    {"save_document", R"({"name":5})", "missing argument `id` for command `save_document`"},
    {"save_document", R"({"id":1,"source":""})", "missing argument `name` for command `save_document`"},
    {"save_document", R"({"id":1,"name":null,"source":""})",
     "invalid argument `name` for command `save_document`: expected a string"},
    {"save_export", R"({"name":"a.pdf","base64":["QQ=="]})",
     "invalid argument `base64` for command `save_export`: expected a string"},
    {"copy_text", R"({"text":"hi","extra":{"ignored":true}})", ""},
    {"read_draft_media", R"({"id":12})", "invalid argument `id` for command `read_draft_media`: expected a string"},
    {"checkpoint_workspace", R"({"workspace":{"documents":[]}})", ""},
    {"checkpoint_workspace", R"({"workspace":[]})",
     "invalid argument `workspace` for command `checkpoint_workspace`: expected an object"},
    {"checkpoint_workspace", R"({"workspace":"{}"})",
     "invalid argument `workspace` for command `checkpoint_workspace`: expected an object"},
    {"open_documents", R"({})", ""},
    {"open_documents", R"([])", "command open_documents expects a JSON object of arguments"},
    {"open_documents", R"(null)", "command open_documents expects a JSON object of arguments"},
    {"cache_draft_media", R"({})", "附件数据无效"},
};

TEST(DecodeCall, ChecksJsonArgumentsByKeyAndType) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.body);
    std::variant<Json, shell::Bytes> body = Json::parse(c.body);
    auto error = error_of(decode_call(command(c.command), body));
    // An empty expected text means the call must decode.
    if (c.error.empty()) {
      EXPECT_EQ(error, std::nullopt);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(DecodeCall, HandsOverArgumentsInTableOrder) {
  // Keys arrive out of order with an unknown extra one, yet args must follow the table: id, name,
  // source.
  std::variant<Json, shell::Bytes> body = Json::parse(R"({"source":"text","extra":1,"name":"a.md","id":null})");
  auto decoded = decode_call(command("save_document"), body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->args, (std::vector<Json>{nullptr, "a.md", "text"}));
}

TEST(DecodeCall, BinaryBodyGoesOnlyToABinaryCommand) {
  // Compared byte for byte, including the trailing zero.
  const shell::Bytes bytes{0x89, 'P', 'N', 'G', 0};
  std::variant<Json, shell::Bytes> body = bytes;
  auto decoded = decode_call(command("cache_draft_media"), body);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->binary, bytes);
  // A byte-taking command gets no JSON arguments, so args stays empty.
  EXPECT_TRUE(decoded->args.empty());

  std::variant<Json, shell::Bytes> to_json_command = bytes;
  // The same bytes sent to a command that takes JSON arguments are refused.
  EXPECT_EQ(error_of(decode_call(command("copy_text"), to_json_command)),
            "command copy_text expects a JSON object of arguments");
}

}  // namespace
}  // namespace vessa
