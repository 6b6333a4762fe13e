// The input as the workspace file's text, and as the JSON of a snapshot the
// page sends. Besides memory errors and undefined behaviour it stops on:
// - a file the reader accepts whose written form does not read back to itself;
// - a snapshot that checkpointing accepts whose file the reader then refuses.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/json/read.h"
#include "core/files/open_files.h"
#include "core/recovery/checkpoint.h"
#include "core/recovery/json.h"

namespace {

using namespace vessa;

[[noreturn]] void broken(const char* property, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", property, detail.c_str());
  std::abort();
}

void read_as_file(std::string_view text) {
  auto first = recovery::read_workspace_file(text);
  if (!first) return;
  std::string written = recovery::write_workspace_file(std::move(*first));
  auto second = recovery::read_workspace_file(written);
  if (!second) broken("a written file does not read back", second.error().text);
  if (recovery::write_workspace_file(std::move(*second)) != written)
    broken("a file read back writes differently", written);
}

// One session, so tabs bound to id 1 pass and any other id is refused.
OpenFiles& open_files() {
  static OpenFiles files;
  static const SessionId session = [] {
    auto locked = files.lock();
    return register_file(**locked, "/fuzz/bound.md", "saved text");
  }();
  (void)session;
  return files;
}

void read_as_snapshot(std::string_view text) {
  auto json = read_json(text);
  if (!std::holds_alternative<shell::Json>(json)) return;
  auto snapshot = recovery::read_snapshot(std::move(std::get<shell::Json>(json)));
  if (!snapshot) return;
  auto bound = recovery::bind(std::move(*snapshot), open_files());
  if (!bound) return;
  std::string file = recovery::write_workspace_file(std::move(*bound));
  auto restored = recovery::read_workspace_file(file);
  if (!restored) broken("a checkpointed file does not read", restored.error().text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  read_as_file(text);
  read_as_snapshot(text);
  return 0;
}
