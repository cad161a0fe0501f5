#pragma once
// The persistent key-value preference store: string keys mapped to an
// integer (up to 64 bits), a 32-bit float or a string, kept in an SQLite file
// in the data folder.
//
// - Keys are case-sensitive. Each key holds one value together with its type;
//   reading a key with another type than it was written with behaves as if the
//   key had never been written: 0, 0.0f or "".
// - Every write is committed at once (one transaction per write, WAL journal,
//   synchronous=FULL): a write that has returned survives the process being
//   killed and, as far as the disk honours fsync, a power cut.
// - Nothing is cached here: every read queries the database.
// - Keys and values are always bound as statement parameters.
// - Only a store file that SQLite itself finds damaged (not a database,
//   corrupt pages, or a "prefs" table of another shape) is renamed to
//   "<file>.corrupt-YYYYMMDD-HHMMSS" (with "-2", "-3", ... appended when that
//   name is taken; its -wal/-shm/-journal companions move along) and a fresh
//   store is started in its place; the renamed file is never deleted or
//   overwritten.
// - A healthy store that cannot be written (the file or its folder is
//   read-only, a stale journal cannot be cleared) is read into memory: the
//   saved values are all there, changes work for the rest of the run, and
//   nothing is saved or moved (mode() == ReadOnly).
// - Something other than a regular file at the store's path or at one of its
//   companions' (a FIFO, a folder, a device) is refused at once, never opened.
//   Then, and when no file store can be had at all, the store starts empty in
//   memory (mode() == Memory).
// - Every one of these cases writes a line to eng::Log; the two modes that do
//   not save are also reported once through takeNotSavingNotice(), so the
//   player can be told.
// - Transaction groups writes that belong together (a reward and the record
//   that it was paid): they reach the file all at once or not at all.
// - Main-thread use is expected; the calls are serialised internally anyway.
#include <cstdint>
#include <filesystem>
#include <string>

namespace eng {

class Prefs {
public:
    enum class Mode {
        Saving,    // backed by the file: every write is saved
        ReadOnly,  // the file's values, copied into memory: nothing is saved
        Memory,    // no file could be used: starts empty, nothing is saved
    };

    // Opens (or creates) the store in `file`, closing any store open before.
    // Returns true when the store is backed by a file (possibly a fresh one
    // after moving an unusable file aside), false when it fell back to memory.
    // Without an explicit open() the first use opens defaultFile().
    static bool open(const std::filesystem::path& file);
    // Opens an empty store that lives in memory only (mode() == Memory, and
    // no not-saving notice: it was asked for), closing any store open before.
    // For runs whose saved state is thrown away at the end (a simulation).
    static void openInMemory();
    // Closes the store. The next use opens defaultFile() again.
    static void close();

    static int getInt(const std::string& key);
    static void setInt(const std::string& key, int v);
    // The same integer type at its full 64 bits: getInt reads a value beyond
    // 32 bits as unset (with a warning), getInt64 reads every integer.
    static int64_t getInt64(const std::string& key);
    static void setInt64(const std::string& key, int64_t v);
    // Stored bit for bit: every float value, NaN payloads included, reads back identical.
    static float getFloat(const std::string& key);
    static void setFloat(const std::string& key, float v);
    // Arbitrary bytes (embedded NULs included) round-trip unchanged.
    static std::string getString(const std::string& key);
    static void setString(const std::string& key, const std::string& v);
    // True when the key has been written, whatever the type.
    static bool hasKey(const std::string& key);
    // The type the key was last written with; None when never written.
    enum class Kind { None, Int, Float, String };
    static Kind kindOf(const std::string& key);
    // How many reads (get* and hasKey) have queried the store since the
    // program started: for tests of code that must not read it every frame.
    static uint64_t reads();

    // Groups the writes made while it lives into one
    // transaction, committed when the outermost one ends; nested ones join
    // the outermost. Reads inside see the group's own writes. Unwinding by an
    // exception rolls the whole group back.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        int exceptions_;
        uint64_t generation_;
    };

    static Mode mode();

    // Whether the last commit of a saving store failed (an I/O error, a full
    // disk, a file made read-only under the game): its writes were rolled
    // back and are not kept. Set by every failed commit (of a Transaction or
    // of a single write), cleared by the next one that succeeds. Never set
    // in the ReadOnly and Memory modes, which save nothing by design.
    static bool saveFailing();
    // How many commits have failed since the program started.
    static uint64_t saveFailures();

    // True exactly once after an open that left the store unable to save
    // (ReadOnly or Memory); false otherwise.
    static bool takeNotSavingNotice();

    // Reads a string from the store file without opening it as the store:
    // read-only, nothing is created, moved or recovered. "" when the file,
    // the key or a string value is missing. For a look at a store that
    // another program has open.
    static std::string peekString(const std::filesystem::path& file, const std::string& key);

    // Paths::dataDir() / "prefs.sqlite".
    static std::filesystem::path defaultFile();
    // The file of the open store; empty when the store is in memory (Memory or
    // ReadOnly) or closed.
    static std::filesystem::path currentFile();
};

}  // namespace eng
