/*
 * Checks the open-file state. register_file adds a session at one above the largest id in the map,
 * or at 1 in an empty one. OpenFiles::lock hands the sessions to one holder at a time. A holder
 * that leaves by a new exception poisons the lock, so every later lock returns an error instead.
 */
#include "core/files/open_files.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace vessa {
namespace {

std::vector<SessionId> ids(const Sessions& sessions) {
  std::vector<SessionId> keys;
  // Keys in map order, for comparing with a list.
  for (const auto& [id, session] : sessions) keys.push_back(id);
  return keys;
}

TEST(OpenFiles, NewIdsFollowTheLargestAndAreReusedAfterForgetting) {
  Sessions sessions;
  EXPECT_EQ(register_file(sessions, "/a.md", "a"), 1u);
  EXPECT_EQ(register_file(sessions, "/b.md", "b"), 2u);
  EXPECT_EQ(register_file(sessions, "/c.md", "c"), 3u);
  sessions.erase(2);
  EXPECT_EQ(register_file(sessions, "/d.md", "d"), 4u);  // the largest counts, not the gap
  sessions.erase(4);
  sessions.erase(3);
  // With 3 and 4 gone the largest id left is 1, so the next is 2.
  EXPECT_EQ(register_file(sessions, "/e.md", "e"), 2u);
  sessions.clear();
  EXPECT_EQ(register_file(sessions, "/f.md", "f"), 1u);
  sessions.emplace(4000000000u, SavedFile{"/g.md", editor::Document("g")});
  EXPECT_EQ(register_file(sessions, "/h.md", "h"), 4000000001u);  // compared as unsigned

  // A new session starts at revision 0, with that revision counted as saved.
  const auto& session = sessions.at(1);
  EXPECT_EQ(session.path, "/f.md");
  EXPECT_EQ(session.document.text(), "f");
  EXPECT_EQ(session.document.revision(), 0u);
  EXPECT_EQ(session.document.saved_revision(), 0u);
}

TEST(OpenFiles, AHolderThatThrowsPoisonsTheLockForEveryLaterCaller) {
  OpenFiles files;
  {
    auto locked = files.lock();
    register_file(**locked, "/a.md", "a");
  }
  {
    auto locked = files.lock();  // a normal release keeps it usable
    ASSERT_TRUE(locked);
    EXPECT_EQ(ids(**locked), std::vector<SessionId>{1});
  }
  EXPECT_THROW(
      {
        auto locked = files.lock();
        register_file(**locked, "/b.md", "b");
        throw std::runtime_error("failed halfway");
      },
      std::runtime_error);
  // Two attempts show the poison stays rather than clearing after one refusal.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto locked = files.lock();
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().text, "poisoned lock: another task failed inside");
  }
}

TEST(OpenFiles, AnExceptionAlreadyInFlightWhenTheLockIsTakenDoesNotPoisonIt) {
  OpenFiles files;
  struct TakesTheLockWhileUnwinding {
    OpenFiles& files;
    // This destructor takes and releases the lock while the unrelated throw is unwinding.
    ~TakesTheLockWhileUnwinding() { auto locked = files.lock(); }
  };
  try {
    TakesTheLockWhileUnwinding cleanup{files};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(files.lock());
}

TEST(OpenFiles, HoldersOnSeveralThreadsTakeTurns) {
  OpenFiles files;
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&files] {
      // Four threads make 250 registrations each; taking turns, they leave ids 1 to 1,000 with
      // none repeated.
      for (int i = 0; i < 250; ++i) {
        auto locked = files.lock();
        register_file(**locked, "/x.md", "");
      }
    });
  }
  // Destroying the jthreads joins them, so every registration is done before the check.
  threads.clear();
  auto locked = files.lock();
  auto& sessions = **locked;
  EXPECT_EQ(sessions.size(), 1000u);
  EXPECT_EQ(sessions.rbegin()->first, 1000u);
}

}  // namespace
}  // namespace vessa
