// Whole-file reads and writes for the host commands. Paths are used exactly as
// the page sends them: no expansion, no folder created.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/expected.h"

namespace brindlet {

// The largest file that is read whole (a song of a few hours is a few hundred
// megabytes).
inline constexpr std::uint64_t maxReadSize = std::uint64_t{1} << 30;

// Reads a whole regular file. A folder answers the system's "Is a directory"
// error; a FIFO, device or socket is refused without opening it for a read
// that could block the window forever; a file larger than `maxReadSize` is
// refused before anything is allocated.
Expected<std::string> readWholeFile(const std::string& path);

// Replaces the file at `path` with `bytes` so that a failure never destroys
// the previous contents: the bytes go to a temporary file in the same folder,
// which is flushed to disk and renamed over the target. A symbolic link is
// followed to its target, and an existing file keeps its permissions; a file
// the user may not write is refused as a write in place would be. Only when
// the folder takes no new file (read-only folder, writable file) is the file
// written in place, and then only once the room for the new contents is
// reserved, so that a full disk still leaves the old file whole. Answers the
// error text of a failure, or nothing.
std::optional<std::string> writeWholeFile(const std::string& path, std::string_view bytes);

// Creates a folder together with every missing folder above it.
std::optional<std::string> createFolders(const std::string& path);

// The error text for a path the system can't take at all.
std::optional<std::string> checkPath(const std::string& path);

}  // namespace brindlet
