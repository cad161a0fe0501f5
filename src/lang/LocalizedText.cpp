#include "lang/LocalizedText.h"

#include <algorithm>

#include "core/UserPrefs.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"

void LocalizedText::onEnable() {
    LocalizationManager::OnChangeFonts.subscribe(this, [this] { setFonts(); });
}


void LocalizedText::start() {
    takeBase();
    setFonts();
}

void LocalizedText::onMessage(std::string_view message) {
    if (message == "setFonts") setFonts();
}

eng::Text* LocalizedText::label() const { return gameObject() ? go().getComponent<eng::Text>() : nullptr; }

void LocalizedText::takeBase() {
    if (baseTaken_) return;
    if (auto* t = label()) fontSize = t->fontSize;
    baseTaken_ = true;
}

void LocalizedText::setFonts() { setFonts(UserPrefs::Language()); }

void LocalizedText::setFonts(const std::string& language) {
    // A font change may come before the first start (enabled this frame).
    takeBase();
    eng::Text* t = label();
    if (!t) return;
    // Texts in the Indian scripts are drawn larger; an unknown language
    // keeps the size the label has.
    const Language* l = Languages::find(language);
    t->font = LocalizationManager::fontOf(language);
    if (l) t->fontSize = l->font == eng::FontFace::Latin ? fontSize : fontSize + scriptSizeBonus;
    // A translation longer than its box is drawn smaller rather than past
    // the box (a label that fits is drawn as it is).
    if (!t->wrap && t->minFontSize == 0) t->minFontSize = std::max(kMinFitSize, t->fontSize * 2 / 3);
    setText(language);
}

void LocalizedText::setText() {
    if (key.empty()) return;
    setText(UserPrefs::Language());
}

void LocalizedText::setText(const std::string& language) {
    if (key.empty()) return;
    if (auto* t = label())
        t->text = count >= 0 ? LocalizationManager::GetPlural(key, count, "{0}", language)
                             : LocalizationManager::Get(key, language);
}

LocalizedText* LocalizedText::attachCount(eng::GameObject* g, const std::string& key, int64_t count) {
    LocalizedText* l = attach(g, key);
    if (l) {
        l->count = count;
        l->setText();
    }
    return l;
}

LocalizedText* LocalizedText::attach(eng::GameObject* g, const std::string& key) {
    if (!g) return nullptr;
    eng::GameObject* target = g;
    if (!g->getComponent<eng::Text>()) {
        auto* t = g->getComponentInChildren<eng::Text>(true);
        if (!t) return nullptr;
        target = t->gameObject();
    }
    if (auto* existing = target->getComponent<LocalizedText>()) {
        existing->key = key;
        existing->count = -1;
        return existing;
    }
    auto* lt = target->addComponent<LocalizedText>();
    lt->key = key;
    return lt;
}
