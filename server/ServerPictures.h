#pragma once
// Pictures the server hands out, drawn by our own code and encoded as PNG:
// the stand-in's profile pictures and the more-games icons. A picture is
// drawn once per (name, size) and kept in a cache bounded by count and by
// bytes (the least recently asked for goes first); drawing happens outside
// the cache's lock. Safe to call from any request thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rserver {

constexpr size_t kPictureCacheCount = 1024;
constexpr size_t kPictureCacheBytes = 16u << 20;

struct PictureCacheStats {
    size_t count = 0;
    size_t bytes = 0;  // the PNG bytes and the keys
    size_t draws = 0;  // pictures drawn since the start
};

// Changes the cache's bounds (tests); pictures beyond them go at once.
void setPictureCacheLimits(size_t count, size_t bytes);
PictureCacheStats pictureCacheStats();

// A profile picture for an account id: one of the game's drawn avatars,
// chosen by the id, at size x size pixels (16 to 512).
std::string profilePicturePng(const std::string& id, int size);

// An app icon for a name: a rounded tile in colours and with a symbol
// chosen by the name, at size x size pixels (16 to 512).
std::string appIconPng(const std::string& name, int size);

// FNV-1a, for choosing colours and pictures by a name.
uint64_t nameHash(const std::string& s);

}  // namespace rserver
