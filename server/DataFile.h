#pragma once
// Data files the server reads whole (the more-games list, the stand-in's
// accounts): only a regular file (or a link to one), and only up to a size,
// so that a device, a pipe or a huge file named by mistake is refused with a
// clear reason instead of being read forever.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace rserver {

constexpr size_t kMaxMoreGamesFile = 1u << 20;
constexpr size_t kMaxSocialFile = 4u << 20;

// The file's bytes, or nothing and the reason (naming the file).
std::optional<std::string> readDataFile(const std::filesystem::path& path, size_t maxBytes, std::string& error);

// Why a path given for a data file can never be read ("" when it names a
// regular file, or nothing yet): it is empty, a folder, a device, a pipe.
std::string unusableDataPath(const std::filesystem::path& path);

}  // namespace rserver
