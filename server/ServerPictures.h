#pragma once
// Pictures the server hands out, drawn by our own code and encoded as PNG:
// the stand-in's profile pictures and the more-games icons. Each picture is
// drawn once per (name, size) and kept. Safe to call from any request thread.
#include <cstdint>
#include <string>

namespace rserver {

// A profile picture for an account id: one of the game's drawn avatars,
// chosen by the id, at size x size pixels (16 to 512).
std::string profilePicturePng(const std::string& id, int size);

// An app icon for a name: a rounded tile in colours and with a symbol
// chosen by the name, at size x size pixels (16 to 512).
std::string appIconPng(const std::string& name, int size);

// FNV-1a, for choosing colours and pictures by a name.
uint64_t nameHash(const std::string& s);

}  // namespace rserver
