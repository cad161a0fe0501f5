#include "lang/LocalizedTextEdited.h"

#include "core/UserPrefs.h"
#include "lang/LocalizationManager.h"

void LocalizedTextEdited::onEnable() {
    LocalizationManager::OnChangeFonts.subscribe(this, [this] { setFonts(); });
}


void LocalizedTextEdited::start() { setFonts(); }

void LocalizedTextEdited::onMessage(std::string_view message) {
    if (message == "setFonts") setFonts();
}

eng::Text* LocalizedTextEdited::label() const { return gameObject() ? go().getComponent<eng::Text>() : nullptr; }

void LocalizedTextEdited::setFonts() {
    if (auto* t = label()) {
        const int i = LocalizationManager::languageIndex(UserPrefs::Language());
        t->font = customeFonts[static_cast<size_t>(i < 0 ? 0 : i)];
    }
    setText();
}

void LocalizedTextEdited::setText() {
    if (key.empty()) return;
    if (auto* t = label()) t->text = LocalizationManager::Get(key);
}
