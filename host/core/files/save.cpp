/*
 * Saves a page's text either through an existing session or to a new file chosen in the save
 * panel, then turns the outcome into the page's answer. Both paths compare the file with what it
 * is expected to hold just before the rename and answer conflict when it differs. Both hold the
 * OpenFiles lock while checking and writing, so two saves in this process never interleave. A new
 * file becomes a session only after it has been written.
 */
#include "core/files/save.h"

#include <optional>
#include <utility>

#include "core/files/names.h"
#include "core/files/read.h"
#include "core/files/target.h"
#include "core/files/write.h"

namespace vessa::files {

namespace {

bool is_savable(const std::string& source) {
  // This check runs before any panel is shown or lock taken, so oversized text fails at once.
  return source.size() <= text_limit && source.find('\0') == std::string::npos;
}

// Whether the file still holds `saved`; nullopt when it does, else the outcome to answer.
std::optional<SaveOutcome> changed_on_disk(const std::filesystem::path& path, const std::string& saved) {
  auto current = current_bytes(path);
  if (!current) return SaveOutcome{current.error()};
  // An absent file (nullopt) never equals a saved string, so a session whose file was deleted
  // answers conflict.
  if (*current != saved) return SaveOutcome{Conflict{}};
  return std::nullopt;
}

shell::Answer answer(std::optional<SaveOutcome> outcome) {
  if (!outcome) return shell::Json{{"status", "cancelled"}};
  if (auto* error = std::get_if<shell::Error>(&*outcome)) return std::move(*error);
  if (std::holds_alternative<Conflict>(*outcome)) return shell::Json{{"status", "conflict"}};
  auto& saved = std::get<Saved>(*outcome);
  return shell::Json{{"status", "saved"}, {"id", saved.id}, {"name", std::move(saved.name)}};
}

SaveOutcome save_through_session(OpenFiles& files, SessionId id, const std::string& source) {
  auto locked = files.lock();
  if (!locked) return locked.error();
  auto& sessions = **locked;
  auto session = sessions.find(id);
  // A missing id gives an error asking the user to reopen the file, not a conflict.
  if (session == sessions.end()) return shell::Error{"文件会话已失效，请重新打开文件"};
  return save_existing(id, session->second, source);
}

bool is_bound(const Sessions& sessions, const std::filesystem::path& path) {
  for (const auto& [id, session] : sessions) {
    if (session.path == path) return true;
  }
  return false;
}

// nullopt when the save panel was dismissed.
std::optional<SaveOutcome> save_to_new_file(CallContext& context, const std::string& name, const std::string& source) {
  auto chosen = save_target(context, name);
  if (!chosen) return SaveOutcome{chosen.error()};
  const auto& choice = *chosen;
  if (!choice) return std::nullopt;
  auto normalised = target_path(*choice);
  if (!normalised) return SaveOutcome{normalised.error()};
  const auto& path = *normalised;
  if (auto error = validate_extension(path)) return SaveOutcome{std::move(*error)};
  auto named = file_name(path);
  if (!named) return SaveOutcome{named.error()};
  if (auto error = validate_path_text(path)) return SaveOutcome{std::move(*error)};

  auto locked = context.files.lock();
  if (!locked) return SaveOutcome{locked.error()};
  auto& sessions = **locked;
  // Refusing a path that another session already holds keeps two sessions from writing one file
  // with different saved texts.
  if (is_bound(sessions, path)) return SaveOutcome{shell::Error{"目标已经在当前窗口中打开，请选择其他文件名"}};
  // Only a readable text file within the limits, or nothing, may be replaced.
  auto expected = current_bytes(path);
  // The lock stays held from here through registration, so no other save in this process can
  // register the same path in between.
  if (!expected) return SaveOutcome{expected.error()};
  auto written = replace_file(path, source, Precondition{path, std::move(*expected)});
  if (!written) return SaveOutcome{written.error()};
  // NotWritten means the file changed between the read above and the rename, so nothing is
  // registered.
  if (*written == Replaced::NotWritten) return SaveOutcome{Conflict{}};
  SessionId id = register_file(sessions, path, source);
  return SaveOutcome{Saved{id, std::move(*named)}};
}

}  // namespace

SaveOutcome save_existing(SessionId id, SavedFile& session, const std::string& source) {
  auto named = file_name(session.path);
  if (!named) return named.error();
  const std::string& saved = session.document.text();
  // This first check fails early, before any temporary file is written, when the file no longer
  // holds the saved text.
  if (auto outcome = changed_on_disk(session.path, saved)) return std::move(*outcome);
  auto prepared = Replacement::prepare(session.path, source);
  if (!prepared) return prepared.error();
  // Another program may have written the file while ours was being flushed.
  if (auto outcome = changed_on_disk(session.path, saved)) return std::move(*outcome);
  if (auto error = std::move(*prepared).commit()) return std::move(*error);

  auto& document = session.document;
  // Replacing the whole text, from offset 0 for its full length, at the current revision makes the
  // session's saved text equal to the bytes just written.
  auto revision = document.replace(document.revision(), 0, document.text().size(), source);
  // If this fails, the file on disk has already been replaced.
  if (!std::holds_alternative<std::uint64_t>(revision)) return shell::Error{"保存事务状态无效"};
  document.acknowledge_save(std::get<std::uint64_t>(revision));
  return Saved{id, std::move(*named)};
}

shell::Answer save_document(CallContext& context, Call& call) {
  const shell::Json& id = call.args.at(0);
  const auto& name = call.args.at(1).get_ref<const std::string&>();
  const auto& source = call.args.at(2).get_ref<const std::string&>();
  if (!is_savable(source)) return shell::Error{"需要 8 MiB 以内的 UTF-8 文本"};
  // A null id means the page has no session yet, so the save panel picks the file.
  if (id.is_null()) return answer(save_to_new_file(context, name, source));
  return answer(save_through_session(context.files, id.get<SessionId>(), source));
}

}  // namespace vessa::files
