#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The most a whole-file read takes in unless its caller says otherwise.
inline constexpr std::size_t kMaxWholeFileBytes = std::size_t{16} << 20;

// The bytes of a regular file of at most maxBytes; nothing when it cannot be
// read, is not a regular file (a folder, a device, a fifo: never waited on)
// or is larger (failure, when given, says why).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* failure = nullptr,
                                         std::size_t maxBytes = kMaxWholeFileBytes);

// Why path cannot take a file written by writeFileAtomically: "" when it is
// a regular file or absent, else a reason ("... is a folder", "... is not a
// regular file"). Looks only.
std::string replaceableFileProblem(const std::filesystem::path& path);

// Writes bytes to "<path>.tmp", flushes it to the disk and renames it over
// path, so a crash leaves either the old content or the new one. The folder
// is created when missing. Only a regular file (or nothing) at path is
// replaced: a folder, a device, a fifo or a link there is left alone and the
// write fails. False (failure says why) leaves the old file.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* failure = nullptr);

}  // namespace eng
