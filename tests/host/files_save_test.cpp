/*
 * Tests save_document and replace_file. With a session id, save_document writes the text back to
 * that session's file. With a null id, it asks the save panel for a place and binds a new session
 * there. A save through a session first compares the file on disk with the text the session last
 * read or wrote, and answers conflict when they differ. Sessions come from open_documents through
 * the scripted open panel, so each test runs the real open, save and registry steps together on
 * files in a fresh directory.
 */
#include "core/files/save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/files/open.h"
#include "core/files/write.h"
#include "files_fixture.h"

namespace vessa::test {
namespace {

using shell::Json;

const std::string eight_mib(8'388'608, 'a');
const Json conflict{{"status", "conflict"}};
const Json cancelled{{"status", "cancelled"}};

// The answer to a save that wrote: the session id it used and the file's name.
Json saved(SessionId id, const std::string& name) { return {{"status", "saved"}, {"id", id}, {"name", name}}; }

class SaveDocumentTest : public FilesTest {
 protected:
  shell::Answer save(Json id, const std::string& name, const std::string& source) {
    // The arguments are the session id (or null), a suggested name and the text.
    Call call{{std::move(id), name, source}, {}};
    return files::save_document(context, call);
  }

  // Opens an existing file with the given content into a session; returns its id.
  SessionId open_file(const std::string& name, const std::string& bytes) {
    write_file(dir / name, bytes);
    panels.open_answers.emplace_back(std::vector<fs::path>{dir / name});
    Call call;
    auto answer = json_of(files::open_documents(context, call));
    // Only one file is chosen, so its id is that of the first entry in files.
    return answer["files"].at(0)["id"].get<SessionId>();
  }

  // Saves as `name`, chosen in the panel at `chosen`.
  shell::Answer save_as(const fs::path& chosen, const std::string& source, const std::string& name = "draft.md") {
    // A null id means save-as: the panel answers with the queued path, and name is only passed to
    // it as a suggestion.
    panels.save_answers.emplace_back(chosen);
    return save(nullptr, name, source);
  }
};

TEST_F(SaveDocumentTest, SavingTwiceThroughASessionComparesAgainstTheFirstSave) {
  SessionId id = open_file("a.md", "one");
  // Through a session the name argument is ignored, and the answer names the session's own file.
  EXPECT_EQ(json_of(save(id, "ignored.txt", "two")), saved(id, "a.md"));
  EXPECT_EQ(json_of(save(id, "ignored.txt", "three")), saved(id, "a.md"));
  EXPECT_EQ(read_file(dir / "a.md"), "three");
  const auto& document = snapshot().at(id).document;
  EXPECT_EQ(document.text(), "three");
  // Two saves with new text reach revision 2, and the saved revision follows it.
  EXPECT_EQ(document.revision(), 2u);
  EXPECT_EQ(document.saved_revision(), 2u);
  // Saving the saved text again writes and answers saved without a new revision.
  EXPECT_EQ(json_of(save(id, "", "three")), saved(id, "a.md"));
  EXPECT_EQ(snapshot().at(id).document.revision(), 2u);
  EXPECT_EQ(panels.save_calls, 0);
  // None of these saves showed the panel, and no temporary file is left.
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(SaveDocumentTest, ASaveKeepsTheFilesPermissionBits) {
  SessionId id = open_file("a.md", "one");
  // 0640 is read and write for the owner and read for the group.
  fs::permissions(dir / "a.md", fs::perms(0640));
  EXPECT_EQ(json_of(save(id, "", "two")), saved(id, "a.md"));
  EXPECT_EQ(mode_of(dir / "a.md"), 0640u);
}

TEST_F(SaveDocumentTest, AFileChangedBehindTheSessionsBackIsAConflictAndStaysAsItIs) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::optional<std::string> left_on_disk;  // nullopt: no file
  };
  const std::vector<Case> cases{
      {"edited", [](const fs::path& p) { write_file(p, "edited elsewhere"); }, "edited elsewhere"},
      {"deleted", [](const fs::path& p) { fs::remove(p); }, std::nullopt},
      {"replaced by rename",
       [](const fs::path& p) {
         write_file(p.string() + ".new", "replacement");
         fs::rename(p.string() + ".new", p);
       },
       "replacement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionId id = open_file(c.name + ".md", "original");
    fs::path path = dir / (c.name + ".md");
    c.change(path);
    // A second attempt is also a conflict, so a refused save does not change what the session
    // compares against.
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(json_of(save(id, "", "mine")), conflict);
    EXPECT_EQ(fs::exists(path), c.left_on_disk.has_value());
    if (c.left_on_disk) {
      EXPECT_EQ(read_file(path), *c.left_on_disk);
    }
    const auto& document = snapshot().at(id).document;
    EXPECT_EQ(document.text(), "original");
    // The session keeps its first text, still at revision 0.
    EXPECT_EQ(document.revision(), 0u);
  }
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(SaveDocumentTest, WhatIsNowAtTheSessionPathDecidesTheError) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    std::string error;
  };
  // A directory or a link at the path is not a regular file, even a link to the same text, and
  // size and encoding are checked as they are on opening.
  const std::vector<Case> cases{
      {"directory",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "目标需要是普通文件"},
      {"link to the same text",
       [](const fs::path& p) {
         fs::rename(p, p.string() + ".real");
         fs::create_symlink(p.string() + ".real", p);
       },
       "目标需要是普通文件"},
      {"grown over 8 MiB", [](const fs::path& p) { write_file(p, eight_mib + "a"); }, "超过 8 MiB"},
      {"NUL byte", [](const fs::path& p) { write_file(p, std::string("orig\0nal", 8)); }, "需要 UTF-8 文本"},
      {"invalid UTF-8", [](const fs::path& p) { write_file(p, "orig\xFFnal"); }, "需要 UTF-8 文本"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionId id = open_file(c.name + ".md", "original");
    c.change(dir / (c.name + ".md"));
    EXPECT_EQ(error_text(save(id, "", "mine")), c.error);
    EXPECT_EQ(snapshot().at(id).document.text(), "original");
  }
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(SaveDocumentTest, TheTextLimitIsCheckedBeforeAnythingElse) {
  SessionId id = open_file("a.md", "one");
  // Exactly 8 MiB saves; a byte more, or a NUL byte, fails with the same message whether the id is
  // valid, unknown or null, before any panel is shown.
  EXPECT_EQ(json_of(save(id, "", eight_mib)), saved(id, "a.md"));
  EXPECT_EQ(fs::file_size(dir / "a.md"), eight_mib.size());
  for (const auto& source : {eight_mib + "a", std::string("a\0b", 3)}) {
    EXPECT_EQ(error_text(save(id, "", source)), "需要 8 MiB 以内的 UTF-8 文本");
    EXPECT_EQ(error_text(save(12345, "", source)), "需要 8 MiB 以内的 UTF-8 文本");
    EXPECT_EQ(error_text(save(nullptr, "a.md", source)), "需要 8 MiB 以内的 UTF-8 文本");
  }
  EXPECT_EQ(panels.save_calls, 0);
  EXPECT_EQ(fs::file_size(dir / "a.md"), eight_mib.size());
}

TEST_F(SaveDocumentTest, AnUnknownSessionAsksToReopen) {
  // No file has been opened yet, so there is no session 1.
  EXPECT_EQ(error_text(save(1, "a.md", "x")), "文件会话已失效，请重新打开文件");
  SessionId id = open_file("a.md", "one");
  Call forget{{id}, {}};
  files::forget_document(context, forget);
  EXPECT_EQ(error_text(save(id, "a.md", "x")), "文件会话已失效，请重新打开文件");
  EXPECT_EQ(read_file(dir / "a.md"), "one");
}

TEST_F(SaveDocumentTest, SaveAsCreatesANewSessionAndAFileOnlyItsOwnerCanRead) {
  SessionId old = open_file("a.md", "one");
  // The new session takes the next id, one past the session that is already open.
  EXPECT_EQ(json_of(save_as(dir / "new.md", "two", "a.md")), saved(old + 1, "new.md"));
  EXPECT_EQ(panels.last_suggested_name, "a.md");
  EXPECT_EQ(read_file(dir / "new.md"), "two");
  // A newly created file is readable and writable by its owner alone.
  EXPECT_EQ(mode_of(dir / "new.md"), 0600u);
  auto sessions = snapshot();
  EXPECT_EQ(sessions.at(old + 1).path, dir / "new.md");
  EXPECT_EQ(sessions.at(old + 1).document.text(), "two");
  EXPECT_EQ(sessions.at(old).document.text(), "one");  // the old session stays until forgotten
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(SaveDocumentTest, SaveAsOverATextFileReplacesItAndKeepsItsMode) {
  write_file(dir / "old.txt", "old text");
  fs::permissions(dir / "old.txt", fs::perms(0604));
  EXPECT_EQ(json_of(save_as(dir / "old.txt", "new text")), saved(1, "old.txt"));
  EXPECT_EQ(read_file(dir / "old.txt"), "new text");
  // Replacing an existing file keeps its 0604 mode instead of the new-file mode 0600.
  EXPECT_EQ(mode_of(dir / "old.txt"), 0604u);
}

TEST_F(SaveDocumentTest, SaveAsThroughALinkedDirectoryBindsTheResolvedPath) {
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "alias");
  EXPECT_EQ(json_of(save_as(dir / "alias" / "n.md", "text")), saved(1, "n.md"));
  // The session holds the path with the directory link resolved.
  EXPECT_EQ(snapshot().at(1).path, dir / "real" / "n.md");
}

TEST_F(SaveDocumentTest, SaveAsRefusesTargetsItMayNotReplaceAndLeavesThemUntouched) {
  write_file(dir / "binary.md", "PK\x03\x04\xFF\xFE");
  write_file(dir / "big.md", eight_mib + "a");
  fs::create_directory(dir / "folder.md");
  write_file(dir / "real.md", "real");
  fs::create_symlink(dir / "real.md", dir / "link.md");
  write_file(dir / "notes.rtf", "{\\rtf1}");
  open_file("open.md", "open");

  struct Case {
    fs::path chosen;
    std::string error;
  };
  // Each target is refused: the content and type checks of opening, a link, an extension that is
  // not accepted even for a new file, a file already open in a session, a missing directory and a
  // relative path.
  const std::vector<Case> cases{
      {dir / "binary.md", "需要 UTF-8 文本"},
      {dir / "big.md", "超过 8 MiB"},
      {dir / "folder.md", "目标需要是普通文件"},
      {dir / "link.md", "目标需要是普通文件"},
      {dir / "notes.rtf", "支持 Markdown、TXT、JSON、YAML、CSV 和 TSV"},
      {dir / "new.RTF", "支持 Markdown、TXT、JSON、YAML、CSV 和 TSV"},
      {dir / "open.md", "目标已经在当前窗口中打开，请选择其他文件名"},
      {dir / "missing" / "x.md", "No such file or directory"},
      {"relative.md", "目标目录无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(error_text(save_as(c.chosen, "mine")), c.error);
  }
  EXPECT_EQ(read_file(dir / "binary.md"), "PK\x03\x04\xFF\xFE");
  EXPECT_EQ(fs::file_size(dir / "big.md"), eight_mib.size() + 1);
  EXPECT_EQ(read_file(dir / "real.md"), "real");
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));
  EXPECT_EQ(read_file(dir / "notes.rtf"), "{\\rtf1}");
  EXPECT_FALSE(fs::exists(dir / "new.RTF"));
  EXPECT_EQ(read_file(dir / "open.md"), "open");
  EXPECT_EQ(snapshot().size(), 1u);
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(SaveDocumentTest, SaveAsIntoAFolderWhoseNameIsNotUtf8IsRefusedAndWritesNothing) {
  fs::create_directory(dir / "\xFF");
  fs::create_directory_symlink(dir / "\xFF", dir / "alias");
  for (const fs::path& chosen : {dir / "\xFF" / "new.md", dir / "alias" / "new.md"}) {
    SCOPED_TRACE(chosen);
    // Both the folder itself and a link to it resolve to a path that is not UTF-8.
    EXPECT_EQ(error_text(save_as(chosen, "text")), "文件路径需要是 UTF-8");
  }
  EXPECT_TRUE(fs::is_empty(dir / "\xFF"));
  EXPECT_TRUE(snapshot().empty());
}

TEST_F(SaveDocumentTest, TheDocumentsOwnFileIsRefusedAsASaveAsTarget) {
  SessionId id = open_file("a.md", "one");
  // Another spelling of an open file's path is still recognised as that file.
  EXPECT_EQ(error_text(save_as(dir / "." / "a.md", "two")), "目标已经在当前窗口中打开，请选择其他文件名");
  EXPECT_EQ(read_file(dir / "a.md"), "one");
  EXPECT_EQ(snapshot().size(), 1u);
  // The refusal applies to save-as only, and the session itself still saves to its file.
  EXPECT_EQ(json_of(save(id, "", "two")), saved(id, "a.md"));
}

TEST_F(SaveDocumentTest, ABadNameIsRefusedBeforeThePanelOpens) {
  // These names have a slash, are dot names, are empty, or hold a NUL byte; the last is built with
  // a length of 6 so the NUL stays in the string.
  for (const auto& name : {std::string("a/b.md"), std::string("."), std::string(".."), std::string(""),
                           std::string("a.md/"), std::string("/a.md"), std::string("a\0b.md", 6)}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_text(save(nullptr, name, "x")), "文件名无效");
  }
  EXPECT_EQ(panels.save_calls, 0);
}

TEST_F(SaveDocumentTest, TheSavePanelsOwnAnswers) {
  // A dismissed panel answers cancelled, a panel error is returned unchanged, and neither one
  // writes anything.
  panels.save_answers.emplace_back(std::nullopt);
  EXPECT_EQ(json_of(save(nullptr, "draft.md", "x")), cancelled);
  panels.save_answers.emplace_back(shell::Error{"the window for the file panel is closed"});
  EXPECT_EQ(error_text(save(nullptr, "draft.md", "x")), "the window for the file panel is closed");
  EXPECT_EQ(panels.save_calls, 2);
  EXPECT_TRUE(snapshot().empty());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(SaveDocumentTest, APoisonedRegistryFailsBothKindsOfSave) {
  SessionId id = open_file("a.md", "one");
  poison();
  // The session save and the save-as both fail on the registry, and neither file is written.
  EXPECT_EQ(error_text(save(id, "", "two")), "poisoned lock: another task failed inside");
  EXPECT_EQ(error_text(save_as(dir / "b.md", "two")), "poisoned lock: another task failed inside");
  EXPECT_EQ(read_file(dir / "a.md"), "one");
  EXPECT_FALSE(fs::exists(dir / "b.md"));
}

class ReplaceFileTest : public FilesTest {};

TEST_F(ReplaceFileTest, WritesOnlyWhenThePreconditionHolds) {
  using files::Precondition;
  using files::Replaced;
  auto target = dir / "t.json";
  auto replaced = [&](const std::optional<Precondition>& precondition) -> std::string {
    auto result = files::replace_file(target, "new", precondition);
    if (!result) return result.error().text;
    return *result == Replaced::Written ? "written" : "not written";
  };
  // A precondition names a path and the content it must hold, with nullopt meaning no file; with
  // no file there, expecting "something" skips the write.
  EXPECT_EQ(replaced(Precondition{target, "something"}), "not written");
  EXPECT_FALSE(fs::exists(target));
  // Expecting no file writes when none exists, but not once the file is there.
  EXPECT_EQ(replaced(Precondition{target, std::nullopt}), "written");
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(replaced(Precondition{target, std::nullopt}), "not written");
  write_file(target, "old");
  EXPECT_EQ(replaced(Precondition{target, "old"}), "written");
  // With no precondition, this write goes ahead.
  EXPECT_EQ(replaced(std::nullopt), "written");
  EXPECT_EQ(read_file(target), "new");
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(ReplaceFileTest, FailuresAfterTheTemporaryFileExistsRemoveIt) {
  fs::create_directory(dir / "folder.md");
  // A target that is a directory fails, and so does a precondition that names a directory, which
  // leaves a.md unchanged.
  auto error = files::replace_file(dir / "folder.md", "x").error();
  EXPECT_EQ(error.text, "目标需要是普通文件");
  write_file(dir / "a.md", "text");
  error = files::replace_file(dir / "a.md", "x", files::Precondition{dir / "folder.md", std::nullopt}).error();
  EXPECT_EQ(error.text, "目标需要是普通文件");
  EXPECT_EQ(read_file(dir / "a.md"), "text");
  EXPECT_TRUE(dir.temporary_files().empty());
}

TEST_F(ReplaceFileTest, AnUnwritableDirectoryFailsWithTheSystemsDescriptionAndThePath) {
  // Root is not stopped by permission bits, so the failure cannot be produced.
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  // 0500 allows reading and searching but not writing, so the temporary file cannot be created;
  // 0700 is restored before the checks.
  fs::permissions(dir.path(), fs::perms(0500));
  auto error = files::replace_file(dir / "a.md", "x").error();
  fs::permissions(dir.path(), fs::perms(0700));
  // The message is the system's text followed by the temporary file's path inside the directory.
  EXPECT_TRUE(error.text.starts_with("Permission denied: " + dir.path().string() + "/.tmp")) << error.text;
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ReplaceFileTest, WithoutADirectoryPartThereIsNoTarget) {
  // A path with no directory part is refused with the invalid-directory message.
  EXPECT_EQ(files::replace_file("a.md", "x").error().text, "目标目录无效");
}

}  // namespace
}  // namespace vessa::test
