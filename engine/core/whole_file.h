// Whole files over a FileSystem: a file written beside its name and renamed over it, the file and
// its folder synced, so that a reader (or what a crash leaves) finds the old file or the new one
// and never half of either; a copy made the same way, keeping its source's time; a file read at
// once; a folder made with the parents it lacks. Nothing here reports; the callers do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/file_system.h"
#include "engine/core/status.h"

namespace engine {

// What a file is written as, beside its own name, until it is whole.
inline constexpr std::string_view kBesideSuffix = ".copying";
std::string BesideName(std::string_view name);

// The bytes of `name`, at most `most` of them (131 for a longer file).
[[nodiscard]] Status ReadWholeFile(FileSystem& fs, std::string_view name, uint64_t most,
                                   std::string* bytes);
// `bytes` become the file `name`: written beside it, synced, renamed over it, its folder synced.
// On failure the file is as it was and nothing is left beside it (unless the file system refuses
// even the removal, as after a crash).
[[nodiscard]] Status WriteWholeFile(FileSystem& fs, std::string_view name, std::string_view bytes);
// The first half of a copy: `source` written beside `target` with the source's time, synced. On
// failure nothing is left beside the target (as for WriteWholeFile); `target` is never touched.
[[nodiscard]] Status CopyBeside(FileSystem& fs, std::string_view source, std::string_view target);
// The second half: the file beside `target` renamed over it, and the folder synced.
[[nodiscard]] Status ReplaceWithBeside(FileSystem& fs, std::string_view target);
// Both halves: `target` becomes a copy of `source` with its time, never a part of one.
[[nodiscard]] Status CopyWholeFile(FileSystem& fs, std::string_view source,
                                   std::string_view target);
// Creates the folder and the parents it lacks ('/' or '\' between them); 0 when it exists.
// 165 when a file has the name of one of them.
[[nodiscard]] Status MakeFolderChain(FileSystem& fs, std::string_view folder);

}  // namespace engine
