#pragma once
// A small JSON file store in the app's private data folder.
//
// Each value lives in "<dataDir>/<fileName>.bin" as the compact JSON text of
// one value (in practice an array). A save writes a temporary file beside the
// real one, flushes it to the disk and renames it over the old file, so a
// crash in the middle of a save leaves either the old content or the new one,
// never a half-written file.
//
// Nothing is raised to callers: failures write a diagnostic line and the
// callers get no value.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/Json.h"

namespace StorageUtilities {

class StorageHandler {
public:
    // Saves objectToSave under fileName. Returns false (after a log line) when
    // the name is refused or the file could not be written; an existing file
    // is then left as it was.
    static bool SaveData(const eng::Json& objectToSave, const std::string& fileName);

    // The array saved under fileName; nothing when there is no such file, when
    // it holds null, or when it cannot be read or is not a JSON array.
    static std::optional<eng::Json> LoadData(const std::string& fileName);

    // "<dataDir>/<fileName>.bin", or nothing for a name that would leave the
    // data folder (one holding '/', '\\' or "..", or an empty one).
    static std::optional<std::filesystem::path> PathFor(const std::string& fileName);

    // The temporary file a save writes before renaming it into place.
    static std::filesystem::path TempPathFor(const std::filesystem::path& finalPath);
};

}  // namespace StorageUtilities
