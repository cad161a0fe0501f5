/*
 * Turns a wanted font into a file path and face index. A lookup tries the caller's folder, then
 * either fontconfig or, if that did not start, a fixed list of folders. Configuration and answers
 * live in one shared state under a mutex; the first lookup that needs fontconfig loads it, and a
 * reload drops both together.
 */
#include "engine/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/Log.h"

namespace eng {

namespace {

// Searched in this order, and the first folder holding the file wins.
const char* const kSystemFolders[] = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto", "/usr/share/fonts/TTF",
    "/usr/share/fonts/noto",            "/usr/share/fonts/dejavu",
};

struct State {
    std::mutex mutex;
    // Set before the attempt, so a failed start is neither repeated nor logged again until
    // reload().
    bool loaded = false;
    FcConfig* config = nullptr;  // null: fontconfig cannot be used
    // Empty answers are kept as well, so a font that was not found is not searched for again.
    std::map<std::tuple<std::string, std::string, bool>, FontFile> found;
};

State& state() {
    static State* s = new State();  // kept to the end of the program
    return *s;
}

// Caller holds the mutex.
FcConfig* config(State& s) {
    if (!s.loaded) {
        s.loaded = true;
        s.config = FcInitLoadConfigAndFonts();
        if (!s.config) Log::warning("Fontconfig could not be started; fonts are looked for in the system's font folders");
    }
    return s.config;
}

// The error_code overload makes a missing or unreadable folder count as "not there" instead of
// throwing.
FontFile inFolder(const std::string& folder, const char* fileName) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(folder) / fileName;
    if (std::filesystem::is_regular_file(p, ec)) return {p.string(), 0};
    return {};
}

FontFile matched(FcConfig* cfg, const FontWanted& w) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(w.family));
    FcPatternAddInteger(pattern, FC_WEIGHT, w.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The pattern takes its own copy of the language set, so this one is freed here.
    if (FcLangSet* langs = FcLangSetCreate()) {
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(w.lang));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    // FcFontMatch expects both substitutions to have been applied, the configuration's rules
    // before the defaults.
    FcConfigSubstitute(cfg, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(cfg, pattern, &result);
    FcPatternDestroy(pattern);
    FontFile out;
    if (!match) return out;
    // chars and file point into match, so the path is copied into out before match is destroyed.
    FcCharSet* chars = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    // fontconfig always offers some font: it must have the script.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, w.probe) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        // index stays 0 when the match names no face.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out = {reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return out;
}

}  // namespace

FontFile FontFiles::find(const FontWanted& wanted, const std::string& ownFolder) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const auto key = std::make_tuple(std::string(wanted.family) + "/" + wanted.fileName, ownFolder, wanted.bold);
    if (auto it = s.found.find(key); it != s.found.end()) return it->second;
    FontFile file;
    if (!ownFolder.empty()) file = inFolder(ownFolder, wanted.fileName);
    if (!file) {
        if (FcConfig* cfg = config(s)) {
            file = matched(cfg, wanted);
        } else {
            for (const char* folder : kSystemFolders)
                if ((file = inFolder(folder, wanted.fileName))) break;
        }
    }
    s.found[key] = file;
    return file;
}

void FontFiles::reload() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Destroying the configuration here leaves earlier answers intact, as a FontFile holds its own
    // copy of the path.
    if (s.config) FcConfigDestroy(s.config);
    s.config = nullptr;
    s.loaded = false;
    s.found.clear();
}

}  // namespace eng
