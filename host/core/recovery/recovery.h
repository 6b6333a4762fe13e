#pragma once
// The workspace records: the page's snapshot of its tabs (Workspace of Draft),
// and the workspace file the host keeps of it (Workspace of Checkpoint).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/media/ref.h"
#include "core/files/open_files.h"

namespace vessa::recovery {

inline constexpr std::size_t tab_limit = 256;
inline constexpr std::size_t name_limit = 1024;  // bytes
inline constexpr std::size_t attachment_limit = 64;
inline constexpr std::size_t file_limit = 67'108'864;  // 64 MiB of compact JSON

// One tab, in tab-strip order. JSON keys in member order; "nativeId" is camel case.
struct Draft {
  std::string name;
  std::string mode;
  std::optional<std::string> source;  // nullopt: the text is the sample's or the file's
  std::optional<SessionId> native_id;
  bool sample = false;
  bool dirty = false;
  std::uint64_t line = 0;
  std::vector<media::MediaRef> media;
};

// The file a checkpointed tab belongs to, by path: session ids never reach the file.
struct Binding {
  std::string path;                         // as the session holds it
  std::optional<std::string> saved_source;  // the session's saved text, for dirty tabs only
};

// One tab in the workspace file: the Draft's keys, then "binding".
struct Checkpoint {
  Draft draft;  // native_id always nullopt
  std::optional<Binding> binding;
};

template <class Tab>
struct Workspace {
  std::vector<Tab> tabs;
  std::uint64_t active = 0;  // index into tabs, not checked against their number
  std::vector<std::string> missing;
};

}  // namespace vessa::recovery
