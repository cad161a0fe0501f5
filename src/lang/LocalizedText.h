#pragma once
// A text label bound to a string key. It takes the font of the saved
// language from the LocalizationManager and, for a language written in an
// Indian script (Hindi, Gujarati), a size 12 above the label's base size,
// which it remembers when it starts. An empty key leaves the text as
// authored (only the font and size follow).
//
// Subscribed to LocalizationManager::OnChangeFonts while enabled; also
// answers the "setFonts" message.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Ui.h"

class LocalizedText : public eng::ComponentOf<LocalizedText> {
public:
    static constexpr int kScriptSizeBonus = 12;
    // An unwrapped label whose text is wider than its box is drawn smaller,
    // down to two thirds of its size and never below this.
    static constexpr int kMinFitSize = 12;

    std::string key;
    // A count shown in the text: the key is then a plural message, its form
    // chosen for the count by the language's plural rule, "{0}" the count.
    int64_t count = -1;
    int fontSize = 0;  // the base size, taken from the label when it starts
    // Added to the base size for the Indian scripts. Labels in tight places
    // (the menu's small tiles) take less.
    int scriptSizeBonus = kScriptSizeBonus;

    void onEnable() override;
    void start() override;
    void onMessage(std::string_view message) override;

    void setFonts();
    void setText();
    // The same for the saved language the caller has just read.
    void setFonts(const std::string& language);
    void setText(const std::string& language);

    // The label this component drives: the Text on its own object.
    eng::Text* label() const;

    // Adds a LocalizedText with key to the label of g: g itself when it has
    // a Text, else its first descendant with one (a kit button's caption).
    static LocalizedText* attach(eng::GameObject* g, const std::string& key);
    // The same for a plural message and its count.
    static LocalizedText* attachCount(eng::GameObject* g, const std::string& key, int64_t count);

private:
    void takeBase();
    bool baseTaken_ = false;
};
