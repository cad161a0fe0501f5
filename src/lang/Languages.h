#pragma once
// The languages the game can be played in: one per installed catalog.
//
// Each <code>.mo in the catalog folder is a language; its header says what
// the game needs besides the texts:
//   Language             the code ("hi")
//   X-Rummy-Name         the name the language setting saves ("Hindi")
//   X-Rummy-Native-Name  the name as its readers write it ("हिन्दी")
//   X-Rummy-Script       the script its texts are drawn in: "Latin",
//                        "Devanagari" or "Gujarati" (the fonts the game has)
//   X-Rummy-Order        its place in the language lists (English is 0)
//   X-Rummy-Thousand, X-Rummy-Lakh, X-Rummy-Crore
//                        the short amounts' words ("{0} K", "{0} L", "{0} Cr")
// A catalog that cannot be read, lacks a name or names a script the game
// cannot draw is left out with a log line. The English catalog ("en") is
// the one every other falls back to for a text it leaves untranslated.
//
// The folder: the "lang_dir" setting (RUMMY_LANG_DIR, --lang-dir) when
// set, else "lang" in the installation's data folder, else the build's own
// compiled catalogs. The pseudo-language (a test language: English accented
// and 40 % longer) is added only with the "pseudo_language" setting
// (RUMMY_PSEUDO_LANGUAGE=1, --pseudo-language).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "lang/Catalog.h"

struct Language {
    std::string code;
    std::string name;
    std::string nativeName;
    std::string script;
    eng::FontFace font = eng::FontFace::Latin;
    int order = 0;
    Catalog catalog;
};

class Languages {
public:
    // The languages in list order (by X-Rummy-Order, then by code).
    static const std::vector<Language>& all();
    // The language saved under name (exact); nullptr when none is installed.
    static const Language* find(const std::string& name);
    // The English catalog's language; nullptr when it is not installed.
    static const Language* english();

    // The text of id in the named language: its own translation, else the
    // English one; nullptr when neither has it (or the language is unknown).
    static const std::string* text(const std::string& language, const std::string& id);
    // The form of a plural message for n, by the language's plural rule
    // (the English form by the English rule when untranslated).
    static const std::string* plural(const std::string& language, const std::string& id, uint64_t n);

    // The folder the catalogs are read from.
    static std::filesystem::path folder();
    // Reads the catalogs of folder instead (empty: the usual folder again),
    // at once. For tests.
    static void useFolder(const std::filesystem::path& folder);
    // Reads the catalogs again on the next use.
    static void reload();

    // The pseudo-language's saved name.
    static constexpr const char* kPseudo = "Pseudo";
    // English text made into the pseudo-language's: letters accented, the
    // text 40 % longer, marked with brackets; "{0}" placeholders, <tags>
    // and line breaks are kept.
    static std::string pseudo(const std::string& english);
};
