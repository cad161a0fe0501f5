// The browser build has no fontconfig: the page's data file carries the
// game's fonts at their usual system paths, so a font is looked for in the
// folder the caller names, then in those folders, under its exact file name.
#include <filesystem>

#include "engine/FontFiles.h"

namespace eng {

namespace {

const char* const kFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto"};

FontFile inFolder(const std::string& folder, const char* fileName) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(folder) / fileName;
    if (std::filesystem::is_regular_file(p, ec)) return {p.string(), 0};
    return {};
}

}  // namespace

FontFile FontFiles::find(const FontWanted& wanted, const std::string& ownFolder) {
    if (!ownFolder.empty())
        if (FontFile f = inFolder(ownFolder, wanted.fileName)) return f;
    for (const char* folder : kFolders)
        if (FontFile f = inFolder(folder, wanted.fileName)) return f;
    return {};
}

void FontFiles::reload() {}

}  // namespace eng
