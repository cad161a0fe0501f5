/*
 * Reads the catalogs of one folder into a sorted list of languages and answers texts from it,
 * falling back to the English catalog. The list is built on first use: all(), find() and english()
 * call load() while g_loaded is false, and text() and plural() get there through find(). What they
 * hand out points into g_languages, so it holds only until the next load(), which clears the list.
 */
#include "lang/Languages.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "platform/Settings.h"

#ifndef RUMMY_BUILD_LANG_DIR
#define RUMMY_BUILD_LANG_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> g_folder;  // set by useFolder()
bool g_loaded = false;
std::vector<Language> g_languages;

std::optional<eng::FontFace> faceOfScript(const std::string& script) {
    if (script == "Latin") return eng::FontFace::Latin;
    if (script == "Devanagari") return eng::FontFace::Devanagari;
    if (script == "Gujarati") return eng::FontFace::Gujarati;
    return std::nullopt;
}

// The pseudo-language, made from the English catalog's texts.
Language pseudoLanguage(const Language& en) {
    Language p;
    p.code = "qps";
    p.name = Languages::kPseudo;
    p.nativeName = Languages::pseudo("Pseudo");
    p.script = "Latin";
    p.font = eng::FontFace::Latin;
    p.order = 1000;
    // A catalog of its own, made as a .mo file in memory.
    std::vector<std::pair<std::string, std::string>> entries;
    // The plural rule must fit the order the forms are joined in below: form 0 is the text for 1,
    // form 1 the text for 2.
    entries.emplace_back("", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"
                             "X-Rummy-Thousand: " + Languages::pseudo("{0} K") + "\nX-Rummy-Lakh: " +
                                 Languages::pseudo("{0} L") + "\nX-Rummy-Crore: " + Languages::pseudo("{0} Cr") + "\n");
    for (const std::string& id : en.catalog.ids()) {
        const std::string* one = en.catalog.findPlural(id, 1);
        const std::string* many = en.catalog.findPlural(id, 2);
        if (!one) continue;
        std::string forms = Languages::pseudo(*one);
        // Pointers are compared, not texts: when both counts lead to the same stored form, the
        // entry is written with that one form.
        if (many && many != one) forms += std::string(1, '\0') + Languages::pseudo(*many);
        entries.emplace_back(id, forms);
    }
    p.catalog = *Catalog::parse(Catalog::write(std::move(entries)));
    return p;
}

void load() {
    // Raised before the work because find() and english() are called further down and would
    // otherwise call load() again without end. It stays raised on failure, so a missing folder is
    // not read again at each lookup.
    g_loaded = true;
    g_languages.clear();
    const fs::path dir = Languages::folder();
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".mo") files.push_back(it->path());
    // An error part-way through the folder drops the files already listed as well, and the list
    // stays empty.
    if (ec || files.empty()) {
        eng::Log::error("No language catalogs in " + dir.string() + (ec ? ": " + ec.message() : std::string()));
        return;
    }
    // Directory order is unspecified, so the paths are sorted: of two catalogs with the same name,
    // the first by path is kept.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string why;
        const std::optional<std::string> bytes = eng::readWholeFile(f, &why);
        std::optional<Catalog> c = bytes ? Catalog::parse(*bytes, &why) : std::nullopt;
        if (!c) {
            eng::Log::error("Language catalog " + f.string() + " left out: " + why);
            continue;
        }
        Language l;
        l.code = c->header("Language");
        if (l.code.empty()) l.code = f.stem().string();
        l.name = c->header("X-Rummy-Name");
        l.nativeName = c->header("X-Rummy-Native-Name");
        l.script = c->header("X-Rummy-Script");
        const std::optional<eng::FontFace> face = faceOfScript(l.script);
        if (l.name.empty() || l.nativeName.empty() || !face) {
            eng::Log::error("Language catalog " + f.string() + " left out: its header needs X-Rummy-Name, " +
                            "X-Rummy-Native-Name and an X-Rummy-Script of Latin, Devanagari or Gujarati");
            continue;
        }
        if (Languages::find(l.name)) {
            eng::Log::error("Language catalog " + f.string() + " left out: " + l.name + " is installed already");
            continue;
        }
        l.font = *face;
        // atoi gives 0 for an absent or non-numeric field, so such a language is sorted by code
        // among those of order 0.
        l.order = std::atoi(c->header("X-Rummy-Order").c_str());
        l.catalog = std::move(*c);
        g_languages.push_back(std::move(l));
    }
    // Done after the loop because it needs the English catalog, and before the sort so that its
    // order of 1000 takes effect.
    if (platform::settingFlag("pseudo_language"))
        if (const Language* en = Languages::english()) g_languages.push_back(pseudoLanguage(*en));
    std::stable_sort(g_languages.begin(), g_languages.end(), [](const Language& a, const Language& b) {
        return a.order != b.order ? a.order < b.order : a.code < b.code;
    });
}

}  // namespace

const std::vector<Language>& Languages::all() {
    if (!g_loaded) load();
    return g_languages;
}

const Language* Languages::find(const std::string& name) {
    if (!g_loaded) load();
    for (const Language& l : g_languages)
        if (l.name == name) return &l;
    return nullptr;
}

const Language* Languages::english() {
    if (!g_loaded) load();
    for (const Language& l : g_languages)
        if (l.code == "en") return &l;
    return nullptr;
}

const std::string* Languages::text(const std::string& language, const std::string& id) {
    const Language* l = find(language);
    // An unknown language gets nothing, not the English text.
    if (!l) return nullptr;
    if (const std::string* t = l->catalog.find(id)) return t;
    const Language* en = english();
    return en ? en->catalog.find(id) : nullptr;
}

const std::string* Languages::plural(const std::string& language, const std::string& id, uint64_t n) {
    const Language* l = find(language);
    if (!l) return nullptr;
    if (const std::string* t = l->catalog.findPlural(id, n)) return t;
    // The English catalog applies its own rule to n, since its forms may be numbered differently.
    const Language* en = english();
    return en ? en->catalog.findPlural(id, n) : nullptr;
}

fs::path Languages::folder() {
    if (g_folder) return *g_folder;
    if (const std::string d = platform::setting("lang_dir"); !d.empty()) return d;
    if (fs::path d = eng::Paths::installedDataDir(); !d.empty()) {
        std::error_code ec;
        // A data folder without a lang subfolder is passed over. The ec overload reports a failed
        // check as false instead of throwing.
        if (fs::is_directory(d / "lang", ec)) return d / "lang";
    }
    return RUMMY_BUILD_LANG_DIR;
}

void Languages::useFolder(const fs::path& folder) {
    if (folder.empty())
        g_folder.reset();
    else
        g_folder = folder;
    load();
}

// The old list stays in place until the next lookup, whereas useFolder() replaces it at once.
void Languages::reload() { g_loaded = false; }

std::string Languages::pseudo(const std::string& english) {
    // Each ASCII letter's accented twin (UTF-8).
    static const char* const lower[26] = {"á", "ƀ", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "í", "ĵ", "ķ", "ĺ", "ɱ",
                                          "ñ", "ó", "þ", "ǫ", "ŕ", "š", "ţ", "ú", "ṽ", "ŵ", "ẋ", "ý", "ž"};
    static const char* const upper[26] = {"Á", "Ɓ", "Ç", "Ð", "É", "Ƒ", "Ĝ", "Ĥ", "Í", "Ĵ", "Ķ", "Ĺ", "Ṁ",
                                          "Ñ", "Ó", "Þ", "Ǫ", "Ŕ", "Š", "Ţ", "Ú", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};
    std::string out = "[";
    size_t letters = 0;
    for (size_t i = 0; i < english.size(); ++i) {
        const char c = english[i];
        // Placeholders and tags pass unchanged.
        const char close = c == '{' ? '}' : c == '<' ? '>' : '\0';
        // The whole span is copied and not counted. An opening sign with no closing one falls
        // through and is copied as a plain character.
        if (close) {
            const size_t end = english.find(close, i);
            if (end != std::string::npos) {
                out.append(english, i, end - i + 1);
                i = end;
                continue;
            }
        }
        if (c >= 'a' && c <= 'z') {
            out += lower[c - 'a'];
            ++letters;
        } else if (c >= 'A' && c <= 'Z') {
            out += upper[c - 'A'];
            ++letters;
        } else {
            out += c;
            // Counts characters, not bytes: ASCII signs and spaces count, and of a multi-byte
            // UTF-8 character only the lead byte (11xxxxxx) does.
            if (static_cast<unsigned char>(c) < 0x80 || (static_cast<unsigned char>(c) & 0xC0) == 0xC0) ++letters;
        }
    }
    // 40 % longer, counted in characters.
    const size_t extra = (letters * 2 + 4) / 5;
    // extra is 40 % of the count rounded up, and the space is its first character. "Pseudo" has 6
    // letters: (6 * 2 + 4) / 5 = 3, so a space and two tildes follow. Empty text gives "[]".
    if (extra) out += ' ';
    for (size_t i = 1; i < extra; ++i) out += "~";
    out += "]";
    return out;
}
