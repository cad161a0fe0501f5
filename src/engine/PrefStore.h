#pragma once
// The persistent key-value preference store: string keys mapped to an int, a
// 32-bit float or a string, kept in an SQLite file in the data folder.
//
// - Keys are case-sensitive. Each key holds one value together with its type;
//   reading a key with another type than it was written with behaves as if the
//   key had never been written: 0, 0.0f or "".
// - Every write is committed at once (one transaction per write, WAL journal,
//   synchronous=FULL): a write that has returned survives the process being
//   killed and, as far as the disk honours fsync, a power cut.
// - Nothing is cached here: every read queries the database.
// - Keys and values are always bound as statement parameters.
// - A store file that cannot be used (not a database, corrupt, unreadable,
//   read-only) is renamed to "<file>.corrupt-YYYYMMDD-HHMMSS" (with "-2",
//   "-3", ... appended when that name is taken; its -wal/-shm companions move
//   along) and a fresh store is started in its place; the renamed file is
//   never deleted or overwritten. When no file store can be had at all the
//   store lives in memory for the rest of the run, so the game keeps working
//   but nothing is saved. Both cases write a line to eng::Log.
// - Main-thread use is expected; the calls are serialised internally anyway.
#include <filesystem>
#include <string>

namespace eng {

class Prefs {
public:
    // Opens (or creates) the store in `file`, closing any store open before.
    // Returns true when the store is backed by a file (possibly a fresh one
    // after moving an unusable file aside), false when it fell back to memory.
    // Without an explicit open() the first use opens defaultFile().
    static bool open(const std::filesystem::path& file);
    // Closes the store. The next use opens defaultFile() again.
    static void close();

    static int getInt(const std::string& key);
    static void setInt(const std::string& key, int v);
    // Stored bit for bit: every float value, NaN payloads included, reads back identical.
    static float getFloat(const std::string& key);
    static void setFloat(const std::string& key, float v);
    // Arbitrary bytes (embedded NULs included) round-trip unchanged.
    static std::string getString(const std::string& key);
    static void setString(const std::string& key, const std::string& v);
    // True when the key has been written, whatever the type.
    static bool hasKey(const std::string& key);

    // Paths::dataDir() / "prefs.sqlite".
    static std::filesystem::path defaultFile();
    // The file of the open store; empty when the store is in memory or closed.
    static std::filesystem::path currentFile();
};

}  // namespace eng
