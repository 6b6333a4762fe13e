/*
 * Tests the workspace recovery pair. checkpoint_workspace validates a page's tab snapshot and
 * writes it to workspace-v1.json under the app's data directory. recover_workspace reads that file
 * back at the next start, registers new sessions for bound tabs and reports tabs whose file is
 * gone. RecoveryTest builds a call context around a temporary directory, and recovering into
 * another OpenFiles registry models a restart. RestoreTest writes workspace files directly to
 * exercise restoring and the pruning of the draft-media cache.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/app/dispatcher.h"
#include "core/json/read.h"
#include "core/recovery/checkpoint.h"
#include "core/recovery/file.h"
#include "core/recovery/restore.h"
#include "fake_shell.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Json;
using namespace std::chrono_literals;

// 8,388,608 is 8 × 1024 × 1024 bytes, the largest draft source a checkpoint accepts; the cases try
// it and one byte more.
const std::string eight_mib(8'388'608, 'a');

// Attachment ids are 64 characters; built from 'a', 'b' or 'c' they pass, while 'A' shows that an
// uppercase id is refused.
std::string id_of(char digit) { return std::string(64, digit); }

// A PNG image reference whose type and kind agree, so it passes unless a test changes one of them.
Json media_ref(char digit, std::string name = "a.png") {
  return {{"id", id_of(digit)}, {"name", std::move(name)}, {"type", "image/png"}, {"kind", "image"}};
}

// A tab as the page sends it; tests change the fields they care about.
Json draft(std::string name) {
  return {{"name", std::move(name)}, {"mode", "write"}, {"source", nullptr}, {"nativeId", nullptr},
          {"sample", false},         {"dirty", false},  {"line", 0},         {"media", Json::array()}};
}

Json snapshot(std::vector<Json> tabs, std::uint64_t active = 0) {
  return {{"tabs", Json(std::move(tabs))}, {"active", active}};
}

class RecoveryTest : public testing::Test {
 protected:
  TempDir dir;
  fs::path data = dir / "data";  // created by the first checkpoint
  // The one file that checkpoints write and recoveries read; tests compare its bytes to tell
  // whether a call touched it.
  fs::path stored = data / "workspace-v1.json";
  FakeWindow window;
  FakeApp app{window, data};
  OpenFiles files;
  Runtime runtime;
  // Sessions registered in `files` are the ones a snapshot's nativeId may name.
  CallContext context{app, window, runtime, files};

  // Passes the workspace as the call's single argument and returns the answer unchecked.
  shell::Answer checkpoint(Json workspace) {
    Call call{{std::move(workspace)}, {}};
    return recovery::checkpoint_workspace(context, call);
  }
  void checkpoint_ok(Json workspace) { ASSERT_EQ(json_of(checkpoint(std::move(workspace))), Json(nullptr)); }

  // Recovers into `registry`: a fresh one stands for the next start of the program.
  shell::Answer recover(OpenFiles& registry) {
    // The same app and so the same data directory, but restored sessions land in `registry`.
    CallContext next{app, window, runtime, registry};
    Call call;
    return recovery::recover_workspace(next, call);
  }

  // Ids are handed out in order per registry starting at 1, which the restore tests' expected
  // nativeIds rely on.
  static SessionId open_session(OpenFiles& registry, const fs::path& path, std::string saved) {
    auto locked = registry.lock();
    return register_file(**locked, path, std::move(saved));
  }

  // A document file on disk with a session that read it.
  SessionId opened(const std::string& name, const std::string& text) {
    return open_session(files, document(name, text), text);
  }

  static Sessions sessions_of(OpenFiles& registry) {
    auto locked = registry.lock();
    if (!locked) throw std::runtime_error(locked.error().text);
    return **locked;
  }

  // The exception leaves the scope while the lock is held, so later locks of `files` answer the
  // poisoned-lock error.
  void poison() {
    try {
      auto locked = files.lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }

  fs::path document(const std::string& name, const std::string& text) {
    write_file(dir / name, text);
    return dir / name;
  }
};

// Each case starts from a stored workspace; a refused snapshot must leave it as it was.
TEST_F(RecoveryTest, TheLimitsOfASnapshotAndTheirMessages) {
  struct Case {
    std::string what;
    std::function<Json()> snapshot;
    std::string error;  // empty: stored
  };
  // `attachments` gives one tab `count` references that share an id and differ only in name, so
  // only the count can be refused.
  auto tabs = [](std::size_t count) { return snapshot(std::vector<Json>(count, draft("a.md"))); };
  auto one = [](std::function<void(Json&)> change) {
    Json tab = draft("a.md");
    change(tab);
    return snapshot({tab});
  };
  auto attachments = [&](std::size_t count) {
    return one([count](Json& tab) {
      for (std::size_t i = 0; i < count; ++i) tab["media"].push_back(media_ref('a', std::to_string(i) + ".png"));
    });
  };
  // A valid reference goes first and the one under test second, so a refusal shows every
  // attachment is checked.
  auto with_ref = [&](Json ref) { return one([ref](Json& tab) { tab["media"] = {media_ref('b'), ref}; }); };
  auto retyped = [](std::string type, std::string kind) {
    Json ref = media_ref('c');
    ref["type"] = type;
    ref["kind"] = kind;
    return ref;
  };
  const std::string too_many = "打开的文档过多，无法恢复整个工作区";
  const std::string over = "草稿超过恢复上限";
  // Names are limited in bytes: 1021 + 3 = 1024 passes, but 1020 'n', a three-byte UTF-8 character
  // and ".md" is 1024 characters and 1026 bytes, and is refused.
  const std::vector<Case> cases{
      {"256 tabs", [&] { return tabs(256); }, ""},
      {"257 tabs", [&] { return tabs(257); }, too_many},
      {"8 MiB source", [&] { return one([](Json& t) { t["source"] = eight_mib; }); }, ""},
      {"8 MiB + 1 source", [&] { return one([](Json& t) { t["source"] = eight_mib + "a"; }); }, over},
      {"NUL in source", [&] { return one([](Json& t) { t["source"] = std::string("a\0b", 3); }); }, over},
      {"1024-byte name", [&] { return one([](Json& t) { t["name"] = std::string(1021, 'n') + ".md"; }); }, ""},
      {"1025-byte name", [&] { return one([](Json& t) { t["name"] = std::string(1022, 'n') + ".md"; }); }, over},
      {"1024 characters, 1026 bytes", [&] { return one([](Json& t) { t["name"] = std::string(1020, 'n') + "文.md"; }); },
       over},
      {"64 attachments", [&] { return attachments(64); }, ""},
      {"65 attachments", [&] { return attachments(65); }, over},
      {"image/bmp", [&] { return with_ref(retyped("image/bmp", "image")); }, over},
      {"kind not the type's", [&] { return with_ref(retyped("audio/x-m4a", "image")); }, over},
      {"uppercase id", [&] { return with_ref(media_ref('A')); }, over},
      {"slash in name", [&] { return with_ref(media_ref('c', "a/b.png")); }, over},
      {"empty name", [&] { return with_ref(media_ref('c', "")); }, over},
      {"unknown session", [&] { return one([](Json& t) { t["nativeId"] = 9; }); }, "文件会话已变化"},
  };
  // A stored baseline lets each refused case be checked against bytes that really exist.
  checkpoint_ok(snapshot({draft("before.md")}));
  for (const auto& c : cases) {
    const std::string before = read_file(stored);
    auto answer = checkpoint(c.snapshot());
    if (c.error.empty()) {
      EXPECT_FALSE(std::holds_alternative<shell::Error>(answer)) << c.what << ": " << error_text(answer);
      EXPECT_NE(read_file(stored), before) << c.what;
      // An accepted case rewrites the file, so the baseline is stored again before the next case.
      checkpoint_ok(snapshot({draft("before.md")}));
    } else {
      EXPECT_EQ(error_text(answer), c.error) << c.what;
      EXPECT_EQ(read_file(stored), before) << c.what;
    }
  }
  EXPECT_TRUE(dir.temporary_files().empty());
}

// Within one tab the source check precedes the session check; across tabs the first failing tab
// decides, whatever its failure.
TEST_F(RecoveryTest, ChecksRunInOrderAndTheFirstFailureAnswers) {
  Json nul_and_unknown = draft("a.md");
  nul_and_unknown["source"] = std::string("\0", 1);
  nul_and_unknown["nativeId"] = 9;
  Json unknown = draft("b.md");
  unknown["nativeId"] = 9;
  Json nul = draft("c.md");
  nul["source"] = std::string("\0", 1);

  EXPECT_EQ(error_text(checkpoint(snapshot({nul_and_unknown}))), "草稿超过恢复上限");
  EXPECT_EQ(error_text(checkpoint(snapshot({unknown, nul}))), "文件会话已变化");
  EXPECT_EQ(error_text(checkpoint(snapshot({nul, unknown}))), "草稿超过恢复上限");
  // With the registry poisoned the tab count is still refused first, so it is checked before the
  // lock is taken; only a snapshot passing every other check meets the poisoned lock.
  poison();
  EXPECT_EQ(error_text(checkpoint(snapshot(std::vector<Json>(257, draft("a.md"))))),
            "打开的文档过多，无法恢复整个工作区");
  EXPECT_EQ(error_text(checkpoint(snapshot({draft("a.md")}))), "poisoned lock: another task failed inside");
  EXPECT_FALSE(fs::exists(stored));
}

// nativeId becomes null plus a binding of path and saved_source, saved_source keeps the baseline
// only for the dirty tab, keys the page added are dropped, and missing is written empty.
TEST_F(RecoveryTest, TheFileIsCompactWithKeysInOrderAndNullForEveryAbsentValue) {
  SessionId dirty_id = opened("dirty.md", "on disk");
  SessionId clean_id = opened("clean.md", "clean text");
  Json dirty = draft("dirty.md");
  dirty["source"] = "edited";
  dirty["nativeId"] = dirty_id;
  dirty["dirty"] = true;
  dirty["line"] = 40;
  Json clean = draft("clean.md");
  clean["nativeId"] = clean_id;
  clean["mode"] = "split";
  clean["large"] = true;  // the page's own field: not stored
  Json unbound = draft("草稿.md");
  unbound["source"] = "![a](./assets/a.png)";
  unbound["dirty"] = true;
  unbound["media"] = {media_ref('a')};
  Json sample = draft("欢迎.md");
  sample["sample"] = true;
  checkpoint_ok({{"tabs", {dirty, clean, unbound, sample}}, {"active", 2}});

  const std::string binding_dirty = R"({"path":")" + (dir / "dirty.md").string() + R"(","saved_source":"on disk"})";
  const std::string binding_clean = R"({"path":")" + (dir / "clean.md").string() + R"(","saved_source":null})";
  EXPECT_EQ(read_file(stored),
            R"({"tabs":[)"
            R"({"name":"dirty.md","mode":"write","source":"edited","nativeId":null,"sample":false,"dirty":true,)"
            R"("line":40,"media":[],"binding":)" + binding_dirty + "},"
            R"({"name":"clean.md","mode":"split","source":null,"nativeId":null,"sample":false,"dirty":false,)"
            R"("line":0,"media":[],"binding":)" + binding_clean + "},"
            R"x({"name":"草稿.md","mode":"write","source":"![a](./assets/a.png)","nativeId":null,"sample":false,)x"
            R"("dirty":true,"line":0,"media":[{"id":")" + id_of('a') + R"(","name":"a.png","type":"image/png",)"
            R"("kind":"image"}],"binding":null},)"
            R"({"name":"欢迎.md","mode":"write","source":null,"nativeId":null,"sample":true,"dirty":false,)"
            R"("line":0,"media":[],"binding":null}],"active":2,"missing":[]})");
}

TEST_F(RecoveryTest, TheMissingListSentIsNeverStored) {
  Json sent = snapshot({draft("a.md")}, 5);
  sent["missing"] = {"gone.md"};
  checkpoint_ok(sent);
  EXPECT_TRUE(read_file(stored).ends_with(R"(],"active":5,"missing":[]})"));
}

TEST_F(RecoveryTest, AFileOfMoreThan64MiBIsNotWritten) {
  // Eight full tabs, the last one shortened until the file is exactly at the limit.
  std::vector<Json> tabs;
  for (int i = 0; i < 8; ++i) {
    Json tab = draft(std::to_string(i) + ".md");
    tab["source"] = "";
    tabs.push_back(tab);
  }
  // Key order doesn't change the size, so the page's form plus a null binding per tab and the
  // empty missing list gives the length of everything but the sources.
  std::size_t overhead = snapshot(tabs).dump().size() + 8 * std::string(R"(,"binding":null)").size() +
                         std::string(R"(,"missing":[])").size();
  // Seven 8 MiB sources plus `last` bytes make the file exactly file_limit, with `last` under the
  // source limit so only the file limit can refuse the longer one.
  std::size_t last = recovery::file_limit - overhead - 7 * eight_mib.size();
  for (int i = 0; i < 7; ++i) tabs[i]["source"] = eight_mib;
  tabs[7]["source"] = std::string(last + 1, 'a');
  checkpoint_ok(snapshot({draft("before.md")}));

  EXPECT_EQ(error_text(checkpoint(snapshot(tabs))), "工作区恢复数据超过 64 MiB");
  EXPECT_EQ(fs::file_size(stored), read_file(stored).size());
  // The stored file is still the small baseline: nothing of the refused write reached it.
  EXPECT_LT(fs::file_size(stored), 1000u);
  tabs[7]["source"] = std::string(last, 'a');
  checkpoint_ok(snapshot(tabs));
  // A file of exactly file_limit bytes is accepted, so the limit is inclusive.
  EXPECT_EQ(fs::file_size(stored), recovery::file_limit);
}

TEST_F(RecoveryTest, AWriteThatCannotHappenFailsWithTheReasonAndLeavesNothingBehind) {
  // A directory where the file belongs fails the write with the regular-file message and stays as
  // it was, empty.
  fs::create_directories(stored);
  EXPECT_EQ(error_text(checkpoint(snapshot({draft("a.md")}))), "目标需要是普通文件");
  EXPECT_TRUE(fs::is_directory(stored));
  EXPECT_TRUE(fs::is_empty(stored));
  for (const auto& entry : fs::directory_iterator(data)) EXPECT_EQ(entry.path(), stored);

  write_file(dir / "plain", "x");
  FakeApp under_a_file(window, dir / "plain" / "data");
  // recovery::checkpoint returns an optional error; under a plain file the system's reason comes
  // through as its text.
  auto failure = recovery::checkpoint(under_a_file, files, {});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Not a directory");

  FakeApp nowhere(window, "");
  failure = recovery::checkpoint(nowhere, files, {});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "恢复目录无效");
}

// With no file, recovery answers null and does not create the data directory.
TEST_F(RecoveryTest, NothingStoredRecoversAsNull) {
  OpenFiles next;
  EXPECT_EQ(json_of(recover(next)), Json(nullptr));
  EXPECT_FALSE(fs::exists(data));
}

// A tab as the workspace file holds it.
Json stored_tab(std::string name, Json binding = nullptr) {
  Json tab = draft(std::move(name));
  tab["binding"] = std::move(binding);
  return tab;
}

// saved_source is null for a tab that was clean at checkpoint.
Json bound_to(const fs::path& path, Json saved = nullptr) {
  return {{"path", path.string()}, {"saved_source", std::move(saved)}};
}

class RestoreTest : public RecoveryTest {
 protected:
  OpenFiles next;  // the registry of the next start
  // The attachment cache, one file per id; a restore removes old files there that no restored tab
  // names.
  fs::path media = data / "draft-media";

  void store(const Json& workspace) { store_text(workspace.dump()); }
  void store_text(const std::string& text) {
    fs::create_directories(data);
    write_file(stored, text);
  }

  // A cache file last written two days ago: old enough to be pruned.
  fs::path old_attachment(char digit) {
    fs::create_directories(media);
    write_file(media / id_of(digit), "bytes");
    fs::last_write_time(media / id_of(digit), fs::file_time_type::clock::now() - 48h);
    return media / id_of(digit);
  }

  Json recover_ok() { return json_of(recover(next)); }
};

// Bound tabs get new session ids after any already present (2 and 3 here) and lose binding in the
// answer. A dirty tab keeps its unsaved source and its baseline is the checkpointed saved_source,
// not the changed disk; a clean tab is reread from disk.
TEST_F(RestoreTest, BoundTabsComeBackAsNewSessionsWithTheBaselineThePartSays) {
  SessionId dirty_id = opened("dirty.md", "dirty baseline");
  SessionId clean_id = opened("clean.md", "clean at checkpoint");
  Json dirty = draft("dirty.md");
  dirty["nativeId"] = dirty_id;
  dirty["dirty"] = true;
  dirty["source"] = "unsaved";
  Json clean = draft("clean.md");
  clean["nativeId"] = clean_id;
  Json unbound = draft("new.md");
  unbound["source"] = "draft";
  checkpoint_ok(snapshot({unbound, dirty, clean}, 1));
  const std::string file = read_file(stored);
  write_file(dir / "dirty.md", "changed on disk");
  write_file(dir / "clean.md", "clean at restore");
  open_session(next, dir / "other.md", "");  // the next start has a session already

  Json expected_dirty = dirty, expected_clean = clean;
  expected_dirty["nativeId"] = 2;
  expected_clean["nativeId"] = 3;
  expected_clean["source"] = "clean at restore";
  EXPECT_EQ(recover_ok(), (Json{{"tabs", {unbound, expected_dirty, expected_clean}}, {"active", 1},
                                {"missing", Json::array()}}));
  Sessions sessions = sessions_of(next);
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions.at(2).path, dir / "dirty.md");
  EXPECT_EQ(sessions.at(2).document.text(), "dirty baseline");
  EXPECT_EQ(sessions.at(3).path, dir / "clean.md");
  EXPECT_EQ(sessions.at(3).document.text(), "clean at restore");
  // Recovery reads the file without rewriting it.
  EXPECT_EQ(read_file(stored), file);
}

// Clean tabs whose file is gone or unreadable are listed in missing in tab order, and only the one
// with attachments is kept, unbound with an empty source. The dirty tab comes back as session 1
// from its baseline, and no file is created for it.
TEST_F(RestoreTest, TabsWhoseFileIsGoneAreReportedAndKeptOnlyForTheirAttachments) {
  Json clean_gone = stored_tab("gone.md", bound_to(dir / "gone.md"));
  Json with_media = stored_tab("pictures.md", bound_to(dir / "pictures.md"));
  with_media["mode"] = "split";
  with_media["line"] = 7;
  with_media["media"] = {media_ref('a'), media_ref('b', "b.png")};
  Json dirty_gone = stored_tab("dirty.md", bound_to(dir / "dirty.md", "baseline"));
  dirty_gone["dirty"] = true;
  dirty_gone["source"] = "unsaved";
  fs::create_directories(dir / "folder.md");
  Json unreadable = stored_tab("folder.md", bound_to(dir / "folder.md"));
  // The stored missing list is not carried over; the answer lists only what this restore found.
  store({{"tabs", {clean_gone, with_media, dirty_gone, unreadable}}, {"active", 0}, {"missing", {"old.md"}}});

  Json result = recover_ok();
  Json kept = with_media;
  kept.erase("binding");
  kept["source"] = "";
  Json restored_dirty = dirty_gone;
  restored_dirty.erase("binding");
  restored_dirty["nativeId"] = 1;
  EXPECT_EQ(result, (Json{{"tabs", {kept, restored_dirty}},
                          {"active", 0},
                          {"missing", {"gone.md", "pictures.md", "folder.md"}}}));
  Sessions sessions = sessions_of(next);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions.at(1).document.text(), "baseline");
  EXPECT_FALSE(fs::exists(dir / "dirty.md"));
}

TEST_F(RestoreTest, TheActiveIndexFollowsItsTabOrFallsBackToTheFirst) {
  write_file(dir / "there.md", "there");
  Json with_media = stored_tab("pictures.md", bound_to(dir / "pictures.md"));
  with_media["media"] = {media_ref('a')};
  const std::vector<Json> tabs{stored_tab("a.md"), stored_tab("gone.md", bound_to(dir / "gone.md")), with_media,
                               stored_tab("there.md", bound_to(dir / "there.md")), stored_tab("b.md")};
  // Restored order: a.md, pictures.md (unbound, never active), there.md, b.md.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases{{0, 0}, {1, 0}, {2, 0}, {3, 2},
                                                                    {4, 3}, {5, 0}, {99, 0}};
  // With gone.md dropped, index 3 becomes 2 and 4 becomes 3; an index naming a dropped tab, the
  // kept unbound tab or nothing falls back to 0.
  for (auto [stored_active, restored_active] : cases) {
    store({{"tabs", tabs}, {"active", stored_active}});
    OpenFiles registry;
    EXPECT_EQ(json_of(recover(registry))["active"], restored_active) << "stored " << stored_active;
  }
}

TEST_F(RestoreTest, AFileThatCannotBeReadFailsTheCallUntouchedAndPrunesNothing) {
  fs::path unreferenced = old_attachment('e');
  std::string text = Json{{"tabs", {stored_tab("a.md")}}, {"active", 0}}.dump();
  struct Case {
    std::string what;
    std::string bytes;
    std::string error_start;
  };
  std::string padded = R"({"tabs":[],"active":0,"pad":")";
  // The prefix, the x's and the closing quote and brace make exactly file_limit bytes; one more
  // space is one byte over.
  padded += std::string(recovery::file_limit - padded.size() - 2, 'x') + "\"}";
  const std::vector<Case> cases{
      {"truncated", text.substr(0, text.size() - 1), "invalid JSON at byte " + std::to_string(text.size() - 1)},
      {"not JSON", "workspace", "invalid JSON at byte 0"},
      {"empty", "", "invalid JSON at byte 0"},
      {"not a workspace", R"({"tabs":[]})", R"(workspace: missing key "active")"},
      {"64 MiB + 1", padded + " ", "工作区恢复数据超过 64 MiB"},
  };
  // Each failure leaves the stored bytes as they were, prunes no attachment and registers no
  // session.
  for (const auto& c : cases) {
    store_text(c.bytes);
    auto answer = recover(next);
    EXPECT_TRUE(error_text(answer).starts_with(c.error_start)) << c.what << ": " << error_text(answer);
    EXPECT_EQ(read_file(stored), c.bytes) << c.what;
    EXPECT_TRUE(fs::exists(unreferenced)) << c.what;
  }
  EXPECT_TRUE(sessions_of(next).empty());

  // At exactly file_limit the file is read and the unknown pad key is ignored.
  store_text(padded);
  EXPECT_EQ(recover_ok(), (Json{{"tabs", Json::array()}, {"active", 0}, {"missing", Json::array()}}));

  fs::remove(stored);
  fs::create_directories(stored);
  EXPECT_EQ(error_text(recover(next)), "Is a directory");
}

// Attachments named by a kept draft or by a tab kept only for its media survive, and the rest of
// the old cache goes. Temporaries are removed from the data directory but not from draft-media.
TEST_F(RestoreTest, AStartPrunesAttachmentsNoRestoredTabNamesAndTheCrashesTemporaryFiles) {
  fs::path kept_by_draft = old_attachment('a');
  fs::path kept_by_missing_tab = old_attachment('b');
  fs::path unreferenced = old_attachment('c');
  Json draft_tab = stored_tab("draft.md");
  draft_tab["media"] = {media_ref('a')};
  Json gone_with_media = stored_tab("gone.md", bound_to(dir / "gone.md"));
  gone_with_media["media"] = {media_ref('b')};
  store({{"tabs", {draft_tab, gone_with_media}}, {"active", 0}});
  write_file(data / ".tmpAb3dE9", "a crash's");
  write_file(media / ".tmpAb3dE9", "a crash's");

  recover_ok();
  EXPECT_FALSE(fs::exists(data / ".tmpAb3dE9"));
  EXPECT_TRUE(fs::exists(media / ".tmpAb3dE9"));
  EXPECT_TRUE(fs::exists(kept_by_draft));
  EXPECT_TRUE(fs::exists(kept_by_missing_tab));
  EXPECT_FALSE(fs::exists(unreferenced));
}

TEST_F(RestoreTest, ThePagesCallsReachBothCommandsThroughTheDispatcher) {
  SessionId id = opened("a.md", "saved");
  Dispatcher dispatcher(app, runtime, files, command_table());
  // Sends a command with a parsed body through the dispatcher, as the page does, and waits for its
  // answer.
  auto call = [&](std::string command, std::string body) {
    Caller caller;
    dispatcher.dispatch(caller.call(std::move(command), std::get<Json>(read_json(body)), &window));
    return caller.wait().answer;
  };
  std::string tab = R"({"name":"a.md","mode":"write","source":"edited","nativeId":)" + std::to_string(id) +
                    R"(,"sample":false,"dirty":true,"line":0})";
  EXPECT_EQ(json_of(call("checkpoint_workspace", R"({"workspace":{"tabs":[)" + tab + R"(],"active":0}})")),
            Json(nullptr));
  EXPECT_EQ(json_of(call("recover_workspace", "{}"))["tabs"][0]["source"], "edited");
  // Recovering into the live registry adds a session beside the existing one.
  EXPECT_EQ(sessions_of(files).size(), 2u);
}

TEST_F(RestoreTest, AnUnusableRegistryFailsTheCall) {
  store({{"tabs", Json::array()}, {"active", 0}});
  poison();
  EXPECT_EQ(error_text(recover(files)), "poisoned lock: another task failed inside");
}

}  // namespace
}  // namespace vessa::test
