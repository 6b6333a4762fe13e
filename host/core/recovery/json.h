#pragma once
// The workspace records as compact JSON: keys in member order, null for absent
// optional values. Reading ignores unknown keys and refuses missing required
// ones, values of the wrong type and (through the JSON reader) duplicated keys.
#include <string>
#include <string_view>

#include "core/recovery/recovery.h"
#include "shell/shell.h"

namespace vessa::recovery {

// The snapshot the page sends; its strings are moved out of `value`.
shell::Result<Workspace<Draft>> read_snapshot(shell::Json&& value);

// The workspace file's text; the JSON reader's own message for text that is not JSON.
shell::Result<Workspace<Checkpoint>> read_workspace_file(std::string_view text);

shell::Json to_json(Workspace<Draft> workspace);
std::string write_workspace_file(Workspace<Checkpoint> workspace);

}  // namespace vessa::recovery
