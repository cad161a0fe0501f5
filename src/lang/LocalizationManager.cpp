/*
 * Looks up the game's texts for the saved language, formats coin amounts and picks each language's
 * font. Plain texts come from the string table, the live manager's copy or stringTable() without
 * one, while plural messages and unit words are read straight from the catalogs through Languages.
 * awake() makes the first manager the instance and onDestroy() gives the place up; the static
 * methods work without one.
 */
#include "lang/LocalizationManager.h"

#include "core/UserPrefs.h"
#include "lang/Languages.h"
#include "lang/StringTable.h"

#include <cmath>
#include <cstdio>

void LocalizationManager::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void LocalizationManager::onDestroy() {
    // A duplicate destroyed by awake() must not clear the live instance.
    if (instance == this) instance = nullptr;
}

std::string LocalizationManager::Lookup(const std::vector<LocalizationData>& table, const std::string& key,
                                        const std::string& language) {
    for (const auto& row : table) {
        if (row.Key != key) continue;
        auto it = row.Values.find(language);
        // The first row with the key decides: if it lacks the language, later rows are not tried.
        return it == row.Values.end() ? kNoString : it->second;
    }
    return kNoString;
}

std::string LocalizationManager::GetStringFromKey(const std::string& key) const {
    return Lookup(dataDictionary, key, UserPrefs::Language());
}

void LocalizationManager::OnFontsChanged() { OnChangeFonts.raise(); }

std::string LocalizationManager::Get(const std::string& key) { return Get(key, UserPrefs::Language()); }

std::string LocalizationManager::Get(const std::string& key, const std::string& language) {
    return Lookup(instance ? instance->dataDictionary : stringTable(), key, language);
}

std::string LocalizationManager::GetOr(const std::string& key, const std::string& english) {
    const std::string language = UserPrefs::Language();
    // Before a language is chosen the English column is read: it holds the
    // copy players read, which the texts written in code need not be.
    std::string t = Get(key, languageOrEnglish(language));
    // A missing row and a missing language both come back as kNoString, so either gives the text
    // from code.
    return t == kNoString ? english : t;
}

std::string LocalizationManager::fill(std::string text, std::initializer_list<std::string> values) {
    // The number goes up even when its mark is absent, so values keep their places: "{1} of {0}"
    // with 5 and 13 gives "13 of 5".
    int i = 0;
    for (const std::string& v : values) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), v);
    }
    return text;
}

std::string LocalizationManager::GetPlural(const std::string& key, int64_t n, const std::string& english) {
    return GetPlural(key, n, english, UserPrefs::Language());
}

std::string LocalizationManager::GetPlural(const std::string& key, int64_t n, const std::string& english,
                                           const std::string& saved) {
    const std::string language = languageOrEnglish(saved);
    // The rule takes the magnitude, so -1 gets the form of 1. Adding 1 before negating keeps the
    // lowest int64_t from overflowing; the text still shows n with its sign.
    const std::string* t = Languages::plural(language, key, n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n));
    return fill(t ? *t : english, {std::to_string(n)});
}

namespace {
// The catalog header's word for a unit, "{0} K" in English.
std::string unitWord(const char* field, const char* english) {
    const Language* l = Languages::find(UserPrefs::Language());
    std::string w = l ? l->catalog.header(field) : std::string();
    return w.empty() ? english : w;
}
}  // namespace

std::string LocalizationManager::coins(int64_t amount) {
    // Indian grouping: the last three digits, then pairs (12,34,56,789).
    const bool negative = amount < 0;
    std::string digits = std::to_string(amount);
    // The sign is cut from the text rather than negating amount, which would overflow for the
    // lowest int64_t.
    if (negative) digits.erase(0, 1);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t left = n - i;  // digits from here to the end
        // 1234567 gets commas where 5 and 3 digits are left: 12,34,567. The i > 0 test keeps a
        // comma from leading "123".
        if (i > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0))) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string LocalizationManager::shortCoins(int64_t pcoins) {
    if (pcoins <= 1000) return "$ " + std::to_string(pcoins);
    float divisor;
    std::string unit;
    // The unit is chosen before rounding, so 99999 becomes "$ 100 K" in English, not "$ 1 L".
    if (pcoins < 100000) {
        divisor = 1000.f;
        unit = unitWord("X-Rummy-Thousand", "{0} K");
    } else if (pcoins < 10000000) {
        divisor = 100000.f;
        unit = unitWord("X-Rummy-Lakh", "{0} L");
    } else {
        divisor = 10000000.f;
        unit = unitWord("X-Rummy-Crore", "{0} Cr");
    }
    // Single-precision quotient, then two decimals with ties to even, as
    // BoardManager::GetStringFromCoin writes it.
    const float x = static_cast<float>(pcoins) / divisor;
    const double rounded = std::nearbyint(static_cast<double>(x) * 100.0) / 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", rounded);
    // Zeros go first, then a bare point: 1.50 becomes 1.5 and 100.00 becomes 100. The point stops
    // the loop before it reaches the whole digits.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return "$ " + fill(unit, {s});
}

int LocalizationManager::languageIndex(const std::string& language) {
    const auto& all = Languages::all();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].name == language) return static_cast<int>(i);
    return -1;
}

std::string LocalizationManager::languageOrEnglish(const std::string& language) {
    return Languages::find(language) ? language : "English";
}

eng::FontFace LocalizationManager::currentFont() { return fontOf(UserPrefs::Language()); }

// An unknown language counts as Latin. A live manager's font fields take the place of the script's
// own face.
eng::FontFace LocalizationManager::fontOf(const std::string& language) {
    const Language* l = Languages::find(language);
    const eng::FontFace face = l ? l->font : eng::FontFace::Latin;
    if (face == eng::FontFace::Devanagari) return instance ? instance->fontHindi : face;
    if (face == eng::FontFace::Gujarati) return instance ? instance->fontGujarati : face;
    return instance ? instance->fontEnglish : eng::FontFace::Latin;
}

namespace {
// A manager made by create() inside a scene build that has not woken yet.
eng::Ref<LocalizationManager> g_created;
}  // namespace

LocalizationManager* LocalizationManager::create(eng::GameObject* parent) {
    if (instance) return instance;
    // instance is set only in awake(), so a second call before that finds the first manager here
    // instead of making another.
    if (auto* m = g_created.get()) return m;
    eng::LifecycleBatch batch;
    eng::GameObject* g = eng::GameObject::create("LocalizationManager", parent);
    auto* m = g->addComponent<LocalizationManager>();
    m->dataDictionary = stringTable();
    g_created = m;
    return m;
}
