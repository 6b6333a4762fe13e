#pragma once
// The registry of file sessions: which file each open document is bound to and
// the text last read from or written to it. One lock guards it; a holder that
// fails while holding it leaves the registry unusable for everyone after.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/media/dropped.h"
#include "shell/shell.h"
#include "vessa/editor/document.h"

namespace vessa {

inline constexpr std::string_view poisoned_lock_text = "poisoned lock: another task failed inside";

struct SavedFile {
  std::filesystem::path path;
  editor::Document document;  // its text is the saved text
};

using SessionId = std::uint32_t;
using Sessions = std::map<SessionId, SavedFile>;

class OpenFiles {
 public:
  // Access to the sessions while the lock is held. An exception leaving a scope
  // that holds a Guard poisons the registry.
  class Guard {
   public:
    Guard(Guard&& other) noexcept;
    Guard& operator=(Guard&&) = delete;
    ~Guard();

    Sessions& operator*() const { return owner_->sessions_; }
    Sessions* operator->() const { return &owner_->sessions_; }

   private:
    friend class OpenFiles;
    Guard(OpenFiles& owner, std::unique_lock<std::mutex> lock);

    std::unique_lock<std::mutex> lock_;
    OpenFiles* owner_;
    int exceptions_in_flight_;
  };

  // Waits for the lock; fails with poisoned_lock_text once poisoned.
  shell::Result<Guard> lock();

  // Files handed to the app, waiting for the page to ask for them. A queue of
  // its own: handing over never waits for a session lock held across reads.
  void hand_over(std::vector<shell::HandedFile> files);
  // Everything handed over so far, in order; the queue is empty afterwards.
  std::vector<shell::HandedFile> take_handed();

  // Pictures and audio dropped on the window, until the page reads them.
  media::DroppedMedia& dropped_media() { return dropped_media_; }

 private:
  media::DroppedMedia dropped_media_;
  std::mutex handed_mutex_;
  std::vector<shell::HandedFile> handed_;  // guarded by handed_mutex_
  std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  Sessions sessions_;
};

// Adds a session for `path` whose saved text is `text`; its id is one more than
// the largest id in use, or 1. The caller holds the lock.
SessionId register_file(Sessions& sessions, std::filesystem::path path, std::string text);

}  // namespace vessa
