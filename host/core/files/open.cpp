#include "core/files/open.h"

#include <system_error>

#include "core/files/names.h"
#include "core/files/read.h"
#include "core/files/utf8.h"
#include "core/json/object.h"
#include "core/files/open_files.h"

namespace vessa::files {

namespace {

using Chosen = std::vector<std::filesystem::path>;

// Waits for the user: the command runs on the blocking pool for this.
shell::Result<Chosen> ask_for_files(CallContext& context) {
  shell::FileFilter filter{"文稿", {accepted_extensions.begin(), accepted_extensions.end()}};
  return context.app.dialogs().open_files(context.window, filter);
}

std::optional<SessionId> session_for(const Sessions& sessions, const std::filesystem::path& path) {
  for (const auto& [id, session] : sessions) {
    if (session.path == path) return id;
  }
  return std::nullopt;
}

// The session of one chosen file, new or existing, or why it cannot be opened.
// An open file is not read again: its session's saved text stands.
shell::Result<SessionId> session_of(Sessions& sessions, const std::filesystem::path& chosen) {
  if (auto error = validate_extension(chosen)) return std::move(*error);
  std::error_code failure;
  std::filesystem::path path = std::filesystem::canonical(chosen, failure);
  if (failure) return shell::Error{failure.message()};
  if (auto error = validate_path_text(path)) return std::move(*error);
  if (auto id = session_for(sessions, path)) return *id;
  auto text = readable_source(path);
  if (!text) return text.error();
  return register_file(sessions, std::move(path), std::move(*text));
}

// What a file whose name cannot be read does: a panel's choice fails as a
// whole; a file handed over (command line, another launch, a drop) is one of
// several that arrived together, and only its own entry fails.
enum class UnreadableName { FailsCall, FailsFile };

// The open checks over files chosen or handed over, in their order: each one
// becomes a session (new or existing) or an error entry "name（why）".
shell::Answer open_into(OpenFiles& files, const std::vector<shell::HandedFile>& chosen, UnreadableName unreadable) {
  auto locked = files.lock();
  if (!locked) return locked.error();
  auto& sessions = **locked;

  auto opened = shell::Json::array();
  auto errors = shell::Json::array();
  for (const auto& entry : chosen) {
    if (auto* remote = std::get_if<shell::NonLocalFile>(&entry)) {
      errors.push_back(remote->address + "（" + std::string(not_local_text) + "）");
      continue;
    }
    const auto& path = std::get<std::filesystem::path>(entry);
    auto name = file_name(path);
    if (!name) {
      if (unreadable == UnreadableName::FailsCall) return name.error();
      errors.push_back(displayable_utf8(path.native()) + "（" + name.error().text + "）");
      continue;
    }
    auto session = session_of(sessions, path);
    if (!session) {
      errors.push_back(*name + "（" + session.error().text + "）");
      continue;
    }
    SessionId id = *session;
    shell::Json file = object_of(3);
    file["id"] = id;
    file["name"] = *name;
    file["source"] = sessions.at(id).document.text();
    opened.push_back(std::move(file));
  }
  shell::Json result = object_of(2);
  result["files"] = std::move(opened);
  result["errors"] = std::move(errors);
  return result;
}

}  // namespace

shell::Answer open_documents(CallContext& context, Call&) {
  auto paths = ask_for_files(context);
  if (!paths) return paths.error();
  return open_into(context.files, std::vector<shell::HandedFile>(paths->begin(), paths->end()),
                   UnreadableName::FailsCall);
}

void hand_over(shell::App& app, OpenFiles& files, std::vector<shell::HandedFile> handed) {
  files.hand_over(std::move(handed));
  app.emit("desktop-open-files", nullptr);
}

shell::Answer open_handed_files(CallContext& context, Call&) {
  return open_into(context.files, context.files.take_handed(), UnreadableName::FailsFile);
}

shell::Answer forget_document(CallContext& context, Call& call) {
  auto id = call.args.at(0).get<SessionId>();
  auto locked = context.files.lock();
  if (!locked) return locked.error();
  (*locked)->erase(id);
  return shell::Json(nullptr);
}

}  // namespace vessa::files
