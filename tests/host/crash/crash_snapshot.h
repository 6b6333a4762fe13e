#pragma once
// The snapshots the crash test's child checkpoints, each a function of its
// number alone, so the parent can rebuild whichever one it finds on disk.
// Their sizes cycle through a few kinds, some above 1 MiB, so kills land in
// every stage of a checkpoint, the long write and flush included.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/recovery/recovery.h"

namespace vessa::test::crash {

// The text of the one file-bound tab's file.
inline const std::string bound_text = "# bound\n\nsaved text of the bound file\n";

inline std::string tab_name(std::uint64_t n) { return "snapshot " + std::to_string(n) + ".md"; }

// n back from a first tab named by tab_name; nullopt for anything else.
inline std::optional<std::uint64_t> number_of(const std::string& name) {
  constexpr std::string_view prefix = "snapshot ", suffix = ".md";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
  std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(digits);
}

inline std::string draft_text(std::uint64_t n) {
  constexpr std::array<std::size_t, 5> sizes{200, 40'000, 1'048'576, 1'310'720, 300'000};
  const std::size_t size = sizes[n % sizes.size()];
  const std::string line = "snapshot " + std::to_string(n) + " — 第 " + std::to_string(n % 97) + " 行\r\n";
  std::string text;
  text.reserve(size);
  while (text.size() + line.size() <= size) text += line;
  text.append(size - text.size(), '.');
  return text;
}

inline media::MediaRef attachment(std::uint64_t n) {
  std::string id(64, '0');
  std::string digits = std::to_string(n);
  id.replace(id.size() - digits.size(), digits.size(), digits);
  return {id, "picture " + std::to_string(n) + ".png", "image/png", "image"};
}

// Snapshot n: its dirty draft first, then a sample tab and, when `bound` is
// given, a tab bound to that session, dirty or clean by n.
inline recovery::Workspace<recovery::Draft> snapshot(std::uint64_t n, std::optional<SessionId> bound) {
  recovery::Workspace<recovery::Draft> workspace;
  recovery::Draft draft{.name = tab_name(n),
                        .mode = "write",
                        .source = draft_text(n),
                        .native_id = std::nullopt,
                        .sample = false,
                        .dirty = true,
                        .line = n,
                        .media = {}};
  if (n % 3 == 0) draft.media.push_back(attachment(n));
  workspace.tabs.push_back(std::move(draft));
  workspace.tabs.push_back({.name = "示例.md",
                            .mode = n % 2 ? "split" : "source",
                            .source = std::nullopt,
                            .native_id = std::nullopt,
                            .sample = true,
                            .dirty = false,
                            .line = 0,
                            .media = {}});
  if (bound) {
    const bool dirty = n % 2 == 1;
    workspace.tabs.push_back(
        {.name = "bound.md",
         .mode = "write",
         .source = dirty ? std::optional<std::string>("edited " + std::to_string(n)) : std::nullopt,
         .native_id = bound,
         .sample = false,
         .dirty = dirty,
         .line = 0,
         .media = {}});
  }
  workspace.active = n % workspace.tabs.size();
  return workspace;
}

}  // namespace vessa::test::crash
