/*
 * Guards the session registry with a lock whose Guard poisons the registry when an exception
 * unwinds past it, keeps a separately locked queue of handed-over files, and assigns session ids.
 * Callers take lock(), use the sessions through the returned Guard, and the lock is released when
 * that Guard is destroyed.
 */
#include "core/files/open_files.h"

#include <exception>
#include <iterator>
#include <utility>

namespace vessa {

OpenFiles::Guard::Guard(OpenFiles& owner, std::unique_lock<std::mutex> lock)
    : lock_(std::move(lock)), owner_(&owner), exceptions_in_flight_(std::uncaught_exceptions()) {}

OpenFiles::Guard::Guard(Guard&& other) noexcept
    : lock_(std::move(other.lock_)),
      owner_(std::exchange(other.owner_, nullptr)),
      exceptions_in_flight_(other.exceptions_in_flight_) {}

OpenFiles::Guard::~Guard() {
  // Unwinding past a live guard means its holder failed halfway: the sessions
  // may be half changed, so nobody may trust them again.
  if (owner_ && std::uncaught_exceptions() > exceptions_in_flight_) owner_->poisoned_ = true;
}

shell::Result<OpenFiles::Guard> OpenFiles::lock() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (poisoned_) return shell::Error{std::string(poisoned_lock_text)};
  return Guard(*this, std::move(lock));
}

void OpenFiles::hand_over(std::vector<shell::HandedFile> files) {
  std::lock_guard<std::mutex> lock(handed_mutex_);
  handed_.insert(handed_.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

std::vector<shell::HandedFile> OpenFiles::take_handed() {
  std::lock_guard<std::mutex> lock(handed_mutex_);
  return std::exchange(handed_, {});
}

SessionId register_file(Sessions& sessions, std::filesystem::path path, std::string text) {
  SessionId id = sessions.empty() ? 1 : sessions.rbegin()->first + 1;
  sessions.emplace(id, SavedFile{std::move(path), editor::Document(std::move(text))});
  return id;
}

}  // namespace vessa
