/*
 * Checks the recovery JSON layer in two forms. read_snapshot turns a snapshot from the page into a
 * Workspace, and to_json writes it back with every optional key present. read_workspace_file and
 * write_workspace_file do the same for the stored file, whose tabs also carry a binding to a path
 * and saved text. Errors name where the fault lies, such as workspace.tabs[0].media[0]; unknown
 * keys are skipped, and numbers must fit their width.
 */
#include "core/recovery/json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace vessa::recovery {
namespace {

using shell::Json;

const std::string image_id(64, 'a');

// A well-formed media reference: a 64-hex-digit id, an image type and its matching kind.
Json media_ref() { return {{"id", image_id}, {"name", "a.png"}, {"type", "image/png"}, {"kind", "image"}}; }

Json full_tab() {
  // Every tab key is set, so a tab that is read and written back can be compared with this whole.
  return {{"name", "a.md"}, {"mode", "write"},    {"source", "text"}, {"nativeId", 7},
          {"sample", false},  {"dirty", true},    {"line", 12},       {"media", Json::array({media_ref()})}};
}

Json snapshot_with(Json tab) { return {{"tabs", Json::array({std::move(tab)})}, {"active", 0}}; }

template <class Tab>
std::string error_of(const shell::Result<Workspace<Tab>>& read) {
  // "(read)" stands for success, so a test expecting an error shows a readable mismatch.
  return read ? "(read)" : read.error().text;
}

TEST(RecoveryJson, ASnapshotComesBackFromTheReplyUnchangedWithOptionalKeysFilledIn) {
  Json sent = snapshot_with(full_tab());
  sent["tabs"].push_back({{"name", "b.txt"}, {"mode", "source"}, {"sample", true}, {"dirty", false}, {"line", 0}});
  // A copy is read, so sent stays available to build the expected answer.
  auto read = read_snapshot(Json(sent));
  ASSERT_TRUE(read) << error_of(read);

  Json expected = sent;
  // The second tab omitted source, nativeId and media; they come back as null, null and an empty
  // list, and the workspace gains an empty missing list.
  expected["tabs"][1] = {{"name", "b.txt"}, {"mode", "source"}, {"source", nullptr}, {"nativeId", nullptr},
                         {"sample", true},  {"dirty", false},   {"line", 0},         {"media", Json::array()}};
  expected["missing"] = Json::array();
  // Compared as dumped text, so both key order and value types must match.
  EXPECT_EQ(to_json(std::move(*read)).dump(), expected.dump());
}

TEST(RecoveryJson, UnknownKeysAreIgnoredAtEveryLevel) {
  Json tab = full_tab();
  // Extra keys in a media reference, a tab and the top level all vanish on the way back.
  tab["media"][0]["size"] = 10;
  tab["large"] = true;
  Json sent = snapshot_with(tab);
  sent["theme"] = "dark";
  auto read = read_snapshot(std::move(sent));
  ASSERT_TRUE(read) << error_of(read);
  EXPECT_EQ(to_json(std::move(*read))["tabs"][0].dump(), full_tab().dump());
}

TEST(RecoveryJson, AMissingRequiredKeyIsRefusedNamingItsPlace) {
  struct Case {
    std::string key;
    std::function<void(Json&)> remove;
    std::string message;
  };
  const std::vector<Case> cases{
      {"tabs", [](Json& w) { w.erase("tabs"); }, "workspace: missing key \"tabs\""},
      {"active", [](Json& w) { w.erase("active"); }, "workspace: missing key \"active\""},
      {"name", [](Json& w) { w["tabs"][0].erase("name"); }, "workspace.tabs[0]: missing key \"name\""},
      {"mode", [](Json& w) { w["tabs"][0].erase("mode"); }, "workspace.tabs[0]: missing key \"mode\""},
      {"sample", [](Json& w) { w["tabs"][0].erase("sample"); }, "workspace.tabs[0]: missing key \"sample\""},
      {"dirty", [](Json& w) { w["tabs"][0].erase("dirty"); }, "workspace.tabs[0]: missing key \"dirty\""},
      {"line", [](Json& w) { w["tabs"][0].erase("line"); }, "workspace.tabs[0]: missing key \"line\""},
      {"media id", [](Json& w) { w["tabs"][0]["media"][0].erase("id"); },
       "workspace.tabs[0].media[0]: missing key \"id\""},
      {"media kind", [](Json& w) { w["tabs"][0]["media"][0].erase("kind"); },
       "workspace.tabs[0].media[0]: missing key \"kind\""},
  };
  // Each case starts from a fresh full snapshot and removes one key.
  for (const auto& c : cases) {
    Json sent = snapshot_with(full_tab());
    c.remove(sent);
    EXPECT_EQ(error_of(read_snapshot(std::move(sent))), c.message) << c.key;
  }
}

TEST(RecoveryJson, AValueOfTheWrongTypeIsRefused) {
  struct Case {
    std::string key;
    Json value;
    std::string message;
  };
  // line takes any unsigned 64-bit value but no negative or fraction; nativeId stops at 32 bits,
  // so 4,294,967,296, one past 4,294,967,295, is refused, as is a string.
  const std::vector<Case> cases{
      {"line", -1, "workspace.tabs[0].line: expected an unsigned 64-bit integer"},
      {"line", 1.5, "workspace.tabs[0].line: expected an unsigned 64-bit integer"},
      {"nativeId", 4294967296ULL, "workspace.tabs[0].nativeId: expected an unsigned 32-bit integer or null"},
      {"nativeId", "1", "workspace.tabs[0].nativeId: expected an unsigned 32-bit integer or null"},
      {"source", 3, "workspace.tabs[0].source: expected a string"},
      {"name", nullptr, "workspace.tabs[0].name: expected a string"},
      {"dirty", "true", "workspace.tabs[0].dirty: expected a boolean"},
      {"media", nullptr, "workspace.tabs[0].media: expected a list"},
      {"media", Json::array({"a.png"}), "workspace.tabs[0].media[0]: expected an object"},
  };
  for (const auto& c : cases) {
    Json tab = full_tab();
    tab[c.key] = c.value;
    EXPECT_EQ(error_of(read_snapshot(snapshot_with(tab))), c.message) << c.key << " = " << c.value.dump();
  }
  // Faults outside a tab: tabs given as an object, a negative active, and a missing list holding a
  // number.
  EXPECT_EQ(error_of(read_snapshot(Json{{"tabs", Json::object()}, {"active", 0}})),
            "workspace.tabs: expected a list");
  EXPECT_EQ(error_of(read_snapshot(Json{{"tabs", Json::array()}, {"active", -1}})),
            "workspace.active: expected an unsigned 64-bit integer");
  EXPECT_EQ(error_of(read_snapshot(Json{{"tabs", Json::array()}, {"active", 0}, {"missing", {1}}})),
            "workspace.missing[0]: expected a string");
}

TEST(RecoveryJson, TheLargestValuesOfEachNumberFit) {
  Json tab = full_tab();
  // 2^32 − 1 and 2^64 − 1, each the top of its type, come through unchanged.
  tab["nativeId"] = 4294967295ULL;
  tab["line"] = 18446744073709551615ULL;
  Json sent = snapshot_with(tab);
  sent["active"] = 18446744073709551615ULL;
  auto read = read_snapshot(Json(sent));
  ASSERT_TRUE(read) << error_of(read);
  auto& workspace = *read;
  EXPECT_EQ(workspace.tabs[0].native_id, 4294967295U);
  EXPECT_EQ(workspace.tabs[0].line, 18446744073709551615ULL);
  EXPECT_EQ(workspace.active, 18446744073709551615ULL);
}

TEST(RecoveryJson, TheWorkspaceFileRoundTripsByteForByte) {
  // The writer's exact output: no spaces, keys in this order, escapes kept in source, the
  // non-ASCII name as raw UTF-8, and binding either null or an object whose saved_source may be
  // null.
  const std::string text =
      R"({"tabs":[{"name":"a.md","mode":"split","source":"x\n\"y\"","nativeId":null,"sample":false,"dirty":true,)"
      R"("line":3,"media":[{"id":")" + image_id + R"(","name":"a.png","type":"image/png","kind":"image"}],)"
      R"("binding":{"path":"/home/u/a.md","saved_source":"x"}},)"
      R"({"name":"b.md","mode":"write","source":null,"nativeId":null,"sample":false,"dirty":false,"line":0,)"
      R"("media":[],"binding":{"path":"/home/u/b.md","saved_source":null}},)"
      R"({"name":"欢迎.md","mode":"write","source":null,"nativeId":null,"sample":true,"dirty":false,"line":0,)"
      R"("media":[],"binding":null}],"active":1,"missing":[]})";
  auto read = read_workspace_file(text);
  ASSERT_TRUE(read) << error_of(read);
  EXPECT_EQ(write_workspace_file(std::move(*read)), text);
}

TEST(RecoveryJson, AMissingBindingOrSavedSourceReadsAsNull) {
  // The first tab has no binding key; the second has a binding without saved_source.
  auto read = read_workspace_file(
      R"({"tabs":[{"name":"a","mode":"write","sample":false,"dirty":false,"line":0},)"
      R"({"name":"b","mode":"write","sample":false,"dirty":false,"line":0,"binding":{"path":"/b"}}],"active":0})");
  ASSERT_TRUE(read) << error_of(read);
  auto& tabs = read->tabs;
  EXPECT_FALSE(tabs[0].binding);
  ASSERT_TRUE(tabs[1].binding);
  EXPECT_EQ(tabs[1].binding->path, "/b");
  EXPECT_FALSE(tabs[1].binding->saved_source);
}

TEST(RecoveryJson, TheWorkspaceFileRefusesWhatTheReaderRefusesAndRecordsOfAnotherShape) {
  const std::string tab = R"({"name":"a","mode":"write","sample":false,"dirty":false,"line":0)";
  struct Case {
    std::string text;
    std::string message_part;
  };
  // A duplicate key is refused at the byte where its second copy begins: in the first text the
  // second "active" starts at byte 22. A cut-off text, an empty text and a bare word are invalid
  // JSON, and a binding without a path, or given as a string, is refused by its shape.
  const std::vector<Case> cases{
      {R"({"tabs":[],"active":0,"active":1})", R"(invalid JSON at byte 22: duplicate key "active")"},
      {R"({"tabs":[)" + tab + R"(,"line":1}],"active":0})", R"(duplicate key "line")"},
      {R"({"tabs":[)" + tab + R"(,"binding":{"path":"/a","path":"/b"}}],"active":0})", R"(duplicate key "path")"},
      {R"({"tabs":[)" + tab, "invalid JSON at byte"},
      {"", "invalid JSON at byte 0"},
      {"workspace", "invalid JSON at byte 0"},
      {R"({"tabs":[)" + tab + R"(,"binding":{}}],"active":0})", R"(workspace.tabs[0].binding: missing key "path")"},
      {R"({"tabs":[)" + tab + R"(,"binding":"/a"}],"active":0})", "workspace.tabs[0].binding: expected an object"},
      {"[]", "workspace: expected an object"},
  };
  for (const auto& c : cases) {
    std::string message = error_of(read_workspace_file(c.text));
    // Only a part of each message is checked, and it may appear anywhere in the message.
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.text << "\n → " << message;
  }
}

}  // namespace
}  // namespace vessa::recovery
