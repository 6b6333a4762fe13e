#pragma once
// Temporary files that a crash left behind in the data directory: a process
// killed between creating a replacement's temporary file and renaming it leaves
// the file there, and nothing else would ever remove it.
#include <filesystem>

namespace vessa::recovery {

// Removes the regular files directly in `data_dir` whose names are ".tmp" plus
// six ASCII letters or digits. Symbolic links, directories and subdirectories'
// contents are left alone; a file that cannot be removed stays. Call it before
// this process starts any replacement in `data_dir`.
void remove_stale_temporaries(const std::filesystem::path& data_dir);

}  // namespace vessa::recovery
