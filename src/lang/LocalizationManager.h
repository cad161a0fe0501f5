#pragma once
// The string table, the font of each language and the font-change broadcast.
//
// GetStringFromKey(key) takes the first row whose Key equals key exactly and
// answers its text in the saved language (UserPrefs::Language); a missing
// row, or a saved language other than "English", "Hindi" and "Gujarati"
// (none included), answers "No string Found". There is no fallback.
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
    // The language index of a saved language: 0 English, 1 Hindi, 2 Gujarati,
    // -1 for anything else (none included).
    static int languageIndex(const std::string& language);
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
