#pragma once
// Where the font files are that draw a script, asked of fontconfig (the
// desktop's own font configuration, so the fonts of the packages the game
// depends on are found wherever the system keeps them).
//
// A font is looked for
//   1. in the folder the caller names first (a deployment's own fonts),
//      under its exact file name;
//   2. through fontconfig: the best match for the family that holds the
//      script's test character (a near match of another family will do,
//      one without the script will not);
//   3. only when fontconfig cannot be used at all: in the usual system
//      font folders, under the exact file name.
// Answers are kept until reload().
#include <cstdint>
#include <string>

namespace eng {

struct FontWanted {
    const char* family;    // "Noto Sans Devanagari"
    const char* fileName;  // "NotoSansDevanagari-Regular.ttf"
    const char* lang;      // a language written in the script ("hi")
    uint32_t probe;        // a character the font must have (U+0915)
    bool bold = false;
};

struct FontFile {
    std::string path;  // "" when no font draws the script
    int index = 0;     // face in a font collection
    explicit operator bool() const { return !path.empty(); }
};

class FontFiles {
public:
    static FontFile find(const FontWanted& wanted, const std::string& ownFolder = {});
    // Forgets every answer and reads fontconfig's configuration again (a
    // test that points FONTCONFIG_FILE elsewhere).
    static void reload();
};

}  // namespace eng
