#pragma once
// The string table, the font of each language and the font-change broadcast.
//
// GetStringFromKey(key) takes the first row whose Key equals key exactly and
// answers its text in the saved language (UserPrefs::Language); a missing
// row, or a saved language that is not installed (none included), answers
// "No string Found". The languages are those of the installed catalogs
// (lang/Languages.h); each takes the font of its script.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "lang/LocalizationData.h"

class LocalizationManager : public eng::ComponentOf<LocalizationManager> {
public:
    using ChangeFonts = std::function<void()>;

    static inline LocalizationManager* instance = nullptr;
    // Raised when the language has changed; one per program.
    static inline eng::Event<> OnChangeFonts;

    static constexpr const char* kNoString = "No string Found";

    eng::FontFace fontEnglish = eng::FontFace::Latin;
    eng::FontFace fontHindi = eng::FontFace::Devanagari;
    eng::FontFace fontGujarati = eng::FontFace::Gujarati;
    std::vector<LocalizationData> dataDictionary;

    void awake() override;  // single instance: a second one removes its own object
    void onDestroy() override;

    std::string GetStringFromKey(const std::string& key) const;
    // Raises OnChangeFonts.
    void OnFontsChanged();

    // The lookup rule over any table, for a given saved language.
    static std::string Lookup(const std::vector<LocalizationData>& table, const std::string& key,
                              const std::string& language);
    // The lookup through the instance, or over the game's string table when
    // there is no manager.
    static std::string Get(const std::string& key);
    // The same for a language the caller has just read from the settings
    // (one read for a whole label update).
    static std::string Get(const std::string& key, const std::string& language);
    // Get(key) in the saved language, in English while none is chosen yet (a
    // table started directly); `english` when the key has no row. The
    // English column is what English players read, so `english` (often the
    // text as it stands in code) is only the fallback.
    static std::string GetOr(const std::string& key, const std::string& english);
    // text with "{0}", "{1}", ... replaced by the values in order (each
    // placeholder once; a placeholder without a value stays).
    static std::string fill(std::string text, std::initializer_list<std::string> values);
    // The plural message key for count n in the saved language, by the
    // language's plural rule (in English while none is chosen yet), with
    // "{0}" filled with n; `english` with "{0}" filled when no catalog has it.
    static std::string GetPlural(const std::string& key, int64_t n, const std::string& english);
    // The same in `language`.
    static std::string GetPlural(const std::string& key, int64_t n, const std::string& english,
                                 const std::string& language);
    // A coin amount written out for the saved language: grouped in the
    // Indian way (1,40,000), as the menu shows balances.
    static std::string coins(int64_t amount);
    // A coin amount in the short form of the table's balance ("$ 10 K"),
    // with the unit words of the saved language's catalog.
    static std::string shortCoins(int64_t amount);
    // The place of a saved language in the installed languages' list
    // (English 0, Hindi 1, Gujarati 2 with the game's own catalogs), -1 for
    // anything else (none included).
    static int languageIndex(const std::string& language);
    // The installed language saved under language, English when none is.
    static std::string languageOrEnglish(const std::string& language);
    // The LocalizedText font of the saved language (the manager's fonts, or
    // the defaults without a manager).
    static eng::FontFace currentFont();
    // The LocalizedText font of the given saved language.
    static eng::FontFace fontOf(const std::string& language);

    // A manager filled with the game's string table, on an object of its own
    // under parent (a scene root when null). Returns the live instance when
    // there already is one.
    static LocalizationManager* create(eng::GameObject* parent = nullptr);
};
