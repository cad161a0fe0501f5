#pragma once
// Whole-file reads and crash-safe whole-file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The file's bytes; nothing when it cannot be read (failure, when given,
// says why).
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* failure = nullptr);

// Writes bytes to "<path>.tmp", flushes it to the disk and renames it over
// path, so a crash leaves either the old content or the new one. The folder
// is created when missing. False (failure says why) leaves the old file.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* failure = nullptr);

}  // namespace eng
