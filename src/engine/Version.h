#pragma once
// The version of every program of the game, set once in the build (the
// project's version) and printed by their --version.
#include <cstdio>
#include <cstring>

#include "rummy_version.h"

namespace eng {

inline constexpr const char* kVersion = RUMMY_VERSION;

// "PROGRAM VERSION" on stdout when the only argument is --version; true when
// it was printed (the program then ends with status 0).
inline bool printVersionIfAsked(int argc, char** argv, const char* program) {
    if (argc != 2 || std::strcmp(argv[1], "--version") != 0) return false;
    std::printf("%s %s\n", program, kVersion);
    return true;
}

}  // namespace eng
