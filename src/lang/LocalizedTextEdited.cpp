/*
 * Keeps one label in the chosen language: start, the font-change event and the "setFonts" message
 * all lead to setFonts, which picks the font and then refreshes the text through setText.
 */
#include "lang/LocalizedTextEdited.h"

#include "core/UserPrefs.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"

void LocalizedTextEdited::onEnable() {
    LocalizationManager::OnChangeFonts.subscribe(this, [this] { setFonts(); });
}


void LocalizedTextEdited::start() { setFonts(); }

void LocalizedTextEdited::onMessage(std::string_view message) {
    if (message == "setFonts") setFonts();
}

// Looked up anew on each call, so no pointer to the label is kept between calls.
eng::Text* LocalizedTextEdited::label() const { return gameObject() ? go().getComponent<eng::Text>() : nullptr; }

void LocalizedTextEdited::setFonts() {
    if (auto* t = label()) {
        // The font of the language's script: entry 0 Latin (and any
        // language not installed), 1 Devanagari, 2 Gujarati.
        const Language* l = Languages::find(UserPrefs::Language());
        const eng::FontFace face = l ? l->font : eng::FontFace::Latin;
        t->font = customeFonts[face == eng::FontFace::Devanagari ? 1 : face == eng::FontFace::Gujarati ? 2 : 0];
    }
    setText();
}

void LocalizedTextEdited::setText() {
    // Without a key the label keeps the text it already has, though setFonts has still changed its
    // font.
    if (key.empty()) return;
    if (auto* t = label()) t->text = LocalizationManager::Get(key);
}
