#pragma once
// Pictures the server hands out, drawn by our own code and encoded as PNG:
// the stand-in's profile pictures and the more-games icons. A picture is
// drawn once per look and size (names that pick the same look share it) and
// kept in a cache bounded by count and by bytes (the least recently asked
// for goes first). Drawing happens outside the cache's lock, a few pictures
// at a time; a picture that cannot be drawn within kPictureDrawWait comes
// back empty (the caller answers 503). Safe to call from any request thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rserver {

constexpr size_t kPictureCacheCount = 1024;
constexpr size_t kPictureCacheBytes = 16u << 20;
constexpr int kPictureDrawSlots = 4;
constexpr std::chrono::seconds kPictureDrawWait{2};

struct PictureCacheStats {
    size_t count = 0;
    size_t bytes = 0;  // the PNG bytes and the keys
    size_t draws = 0;  // pictures drawn since the start
};

// Changes the cache's bounds (tests); pictures beyond them go at once.
void setPictureCacheLimits(size_t count, size_t bytes);
PictureCacheStats pictureCacheStats();

// A profile picture for an account id: one of the game's drawn avatars,
// chosen by the id, at size x size pixels (16 to 512); "" when too many
// pictures are being drawn.
std::string profilePicturePng(const std::string& id, int size);

// An app icon for a name: a rounded tile in colours and with a symbol
// chosen by the name, at size x size pixels (16 to 512); "" when too many
// pictures are being drawn.
std::string appIconPng(const std::string& name, int size);

// Draws every look of the icons at this size on a thread of its own, so that
// the icons the game asks for are served from the cache from the start (at
// the end of the program the drawing stops).
void drawIconsAhead(int size);

// FNV-1a, for choosing colours and pictures by a name.
uint64_t nameHash(const std::string& s);

}  // namespace rserver
