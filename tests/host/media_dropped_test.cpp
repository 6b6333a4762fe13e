/*
 * Tests how a drop of handed files is split and delivered. Local files with a listed media
 * extension are announced to the window under the drop point, each with a one-time read token.
 * Everything else is handed over as documents, with one app-wide open event. The fixture writes
 * real files in a temporary directory, drops them through take_drop, and reads them back through
 * read_dropped_media with the token as the only argument. Other tests pin down size reporting,
 * token format and lifetime, and the errors for things that cannot be read.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "core/files/system.h"
#include "core/media/drop.h"
#include "core/media/drop_split.h"
#include "core/media/dropped.h"
#include "core/media/store.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Bytes;
using shell::Json;

// A handed file as text, for comparisons.
std::string described(const shell::HandedFile& file) {
  // Non-local files get a prefix so they can never compare equal to a local path with the same
  // text.
  if (auto* path = std::get_if<fs::path>(&file)) return path->string();
  return "non-local " + std::get<shell::NonLocalFile>(file).address;
}

std::vector<std::string> described(const std::vector<shell::HandedFile>& files) {
  std::vector<std::string> texts;
  for (const auto& file : files) texts.push_back(described(file));
  return texts;
}

TEST(DropSplit, MediaExtensionsInAnyCaseAreMediaAndEverythingElseStaysADocumentInOrder) {
  struct Case {
    shell::HandedFile file;
    bool media;
  };
  // Extensions match in any case. These stay documents: a name with no extension, a name such as
  // .png, a media extension that isn't last, .svg, a trailing slash, and any non-local file.
  const std::vector<Case> cases{
      {fs::path("/d/a.png"), true},         {fs::path("/d/B.JPG"), true},      {fs::path("/d/c.Jpeg"), true},
      {fs::path("/d/d.gif"), true},         {fs::path("/d/e.WebP"), true},     {fs::path("/d/f.avif"), true},
      {fs::path("/d/g.MP3"), true},         {fs::path("/d/h.wav"), true},      {fs::path("/d/i.m4a"), true},
      {fs::path("/d/j.mp4"), true},         {fs::path("/d/k.OGG"), true},      {fs::path("/d/l.oga"), true},
      {fs::path("/d/notes.md"), false},     {fs::path("/d/png"), false},       {fs::path("/d/.png"), false},
      {fs::path("/d/shot.png.zip"), false}, {fs::path("/d/page.svg"), false},  {fs::path("/d/pic.png/"), false},
      {shell::NonLocalFile{"sftp://host/pic.png"}, false},
  };
  std::vector<shell::HandedFile> dropped;
  std::vector<fs::path> media;
  std::vector<shell::HandedFile> documents;
  for (const auto& c : cases) {
    dropped.push_back(c.file);
    if (c.media) {
      media.push_back(std::get<fs::path>(c.file));
    } else {
      documents.push_back(c.file);
    }
  }
  // Both result lists must keep the order in which files were dropped.
  auto split = media::split_dropped(std::move(dropped));
  EXPECT_EQ(split.media, media);
  EXPECT_EQ(described(split.documents), described(documents));
}

// A window that keeps what its page was sent.
class RecordingWindow : public FakeWindow {
 public:
  bool emit(std::string_view event, const Json& payload) override {
    events.emplace_back(std::string(event), payload);
    return true;
  }
  std::vector<std::pair<std::string, Json>> events;
};

class RecordingApp : public FakeApp {
 public:
  using FakeApp::FakeApp;
  // Records only event names, since the drop tests need only know whether documents were
  // announced.
  void emit(std::string_view event, const Json&) override { events.emplace_back(event); }
  std::vector<std::string> events;
};

class DroppedMediaTest : public testing::Test {
 protected:
  TempDir dir;
  // Declared before app, which is built on it. context comes last and is built from the members
  // above it, since members initialise in declaration order.
  RecordingWindow window;
  RecordingApp app{window};
  OpenFiles files;
  Runtime runtime;
  CallContext context{app, window, runtime, files};

  fs::path file(const std::string& name, const std::string& bytes) {
    write_file(dir / name, bytes);
    return dir / name;
  }

  // Drops the files at (10, 20); the entries the page was told of.
  Json drop(std::vector<shell::HandedFile> dropped) {
    // Cleared first so that only this drop's announcement is examined. A drop with no media gives
    // an empty list.
    window.events.clear();
    media::take_drop(app, window, files, {10, 20}, std::move(dropped));
    if (window.events.empty()) return Json::array();
    EXPECT_EQ(window.events.back().first, "desktop-drop-media");
    return window.events.back().second.at("files");
  }

  shell::Answer read(const std::string& token) {
    Call call{{Json(token)}, {}};
    return media::read_dropped_media(context, call);
  }
};

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST_F(DroppedMediaTest, DocumentsAreHandedOverAndMediaAnnouncedToTheWindowUnderTheDropPoint) {
  auto picture = file("shot.PNG", "png bytes");
  auto notes = file("notes.md", "# Notes");
  media::take_drop(app, window, files, {10, 20}, {notes, picture, shell::NonLocalFile{"sftp://h/a.md"}});

  EXPECT_EQ(app.events, std::vector<std::string>{"desktop-open-files"});
  EXPECT_EQ(described(files.take_handed()), (std::vector<std::string>{notes.string(), "non-local sftp://h/a.md"}));

  ASSERT_EQ(window.events.size(), 1u);
  const auto& [event, payload] = window.events[0];
  EXPECT_EQ(event, "desktop-drop-media");
  EXPECT_EQ(payload.at("x"), 10);
  EXPECT_EQ(payload.at("y"), 20);
  ASSERT_EQ(payload.at("files").size(), 1u);
  const auto& entry = payload["files"][0];
  EXPECT_EQ(entry.at("name"), "shot.PNG");
  // Size 9 is the byte length of "png bytes", and reading by the token returns exactly those
  // bytes.
  EXPECT_EQ(entry.at("size"), 9);
  EXPECT_EQ(std::get<Bytes>(read(entry.at("token").get<std::string>())), bytes_of("png bytes"));
}

TEST_F(DroppedMediaTest, ADropOfDocumentsAloneSendsNoMediaEventAndOneOfMediaAloneHandsNothingOver) {
  media::take_drop(app, window, files, {0, 0}, {file("a.md", "a")});
  EXPECT_TRUE(window.events.empty());
  // Empties the handed files and app events so the media-only drop below is judged on its own.
  files.take_handed();
  app.events.clear();
  EXPECT_EQ(drop({file("a.wav", "w")}).size(), 1u);
  EXPECT_TRUE(app.events.empty());
  EXPECT_TRUE(files.take_handed().empty());
}

TEST_F(DroppedMediaTest, TokensAreUnguessableAndEachReadsOnce) {
  auto listed = drop({file("a.png", "a"), file("b.png", "b")});
  ASSERT_EQ(listed.size(), 2u);
  std::string first = listed[0].at("token").get<std::string>();
  std::string second = listed[1].at("token").get<std::string>();
  EXPECT_NE(first, second);
  for (const auto& token : {first, second}) {
    EXPECT_EQ(token.size(), 32u);
    // Every token is 32 lowercase hex characters, and the two entries get different tokens.
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  EXPECT_EQ(std::get<Bytes>(read(second)), bytes_of("b"));
  // A second read of the same token is refused, yet the other token still reads, so each token is
  // spent on its own.
  EXPECT_EQ(error_text(read(second)), media::unknown_token_text);
  EXPECT_EQ(std::get<Bytes>(read(first)), bytes_of("a"));
}

TEST_F(DroppedMediaTest, UnknownTokensAndAPathInPlaceOfATokenAreRefused) {
  auto path = file("a.png", "a");
  drop({path});
  // An empty token, a well-formed but never-issued one, and the dropped path itself all get the
  // unknown-token text.
  for (const std::string& token : {std::string(), std::string(32, '0'), path.string()}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(error_text(read(token)), media::unknown_token_text);
  }
}

TEST_F(DroppedMediaTest, ANewDropEndsThePreviousDropsTokens) {
  std::string old = drop({file("a.png", "a")})[0].at("token").get<std::string>();
  std::string current = drop({file("b.png", "b")})[0].at("token").get<std::string>();
  // The first drop's token stops working once the second drop lands.
  EXPECT_EQ(error_text(read(old)), media::unknown_token_text);
  EXPECT_EQ(std::get<Bytes>(read(current)), bytes_of("b"));
}

// The page refuses these with the words it uses for a file it picked: it
// only needs to see one byte past the limit, or none at all.
TEST_F(DroppedMediaTest, AnOversizedFileReadsOneBytePastTheLimitAndAnEmptyOneReadsEmpty) {
  auto big = dir / "big.png";
  {
    files::UniqueFd fd(::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_GE(fd.get(), 0);
    ASSERT_EQ(::ftruncate(fd.get(), off_t{2} << 30), 0);  // 2 GiB, sparse
  }
  auto listed = drop({big, file("empty.mp3", "")});
  EXPECT_EQ(listed[0].at("size"), std::uint64_t{2} << 30);
  EXPECT_EQ(listed[1].at("size"), 0);
  // The listing reports the full size, but a read stops at attachment_limit + 1 bytes, which is
  // enough for the page to tell the file is too large.
  EXPECT_EQ(std::get<Bytes>(read(listed[0].at("token").get<std::string>())).size(), media::attachment_limit + 1);
  EXPECT_TRUE(std::get<Bytes>(read(listed[1].at("token").get<std::string>())).empty());
}

TEST_F(DroppedMediaTest, WhatCannotBeReadAsAFileFailsClearlyAndAtOnce) {
  auto fifo = dir / "pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir / "folder.png");
  auto gone = file("gone.png", "x");
  auto listed = drop({fifo, dir / "folder.png", gone});
  // The file is removed after the drop. The listing still shows the size of 1 taken at drop time,
  // while the read fails with the system's error text.
  fs::remove(gone);

  EXPECT_EQ(listed[0].at("size"), nullptr);
  // A FIFO and a directory both get a null size, and reading either one gives the same fixed error
  // instead of opening it.
  EXPECT_EQ(listed[1].at("size"), nullptr);
  EXPECT_EQ(listed[2].at("size"), 1);
  // A FIFO without a writer would block a plain open for good.
  EXPECT_EQ(error_text(read(listed[0].at("token").get<std::string>())), "拖入的不是普通文件");
  EXPECT_EQ(error_text(read(listed[1].at("token").get<std::string>())), "拖入的不是普通文件");
  EXPECT_EQ(error_text(read(listed[2].at("token").get<std::string>())), "No such file or directory");
}

}  // namespace
}  // namespace vessa::test
