#include "lang/LocalizationManager.h"

#include "core/UserPrefs.h"
#include "lang/StringTable.h"

void LocalizationManager::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void LocalizationManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

std::string LocalizationManager::Lookup(const std::vector<LocalizationData>& table, const std::string& key,
                                        const std::string& language) {
    for (const auto& row : table) {
        if (row.Key != key) continue;
        if (language == "English") return row.ValueE;
        if (language == "Hindi") return row.ValueH;
        if (language == "Gujarati") return row.ValueG;
        return kNoString;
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
    std::string t = Get(key, languageIndex(language) < 0 ? "English" : language);
    return t == kNoString ? english : t;
}

std::string LocalizationManager::fill(std::string text, std::initializer_list<std::string> values) {
    int i = 0;
    for (const std::string& v : values) {
        const std::string mark = "{" + std::to_string(i++) + "}";
        if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), v);
    }
    return text;
}

int LocalizationManager::languageIndex(const std::string& language) {
    if (language == "English") return 0;
    if (language == "Hindi") return 1;
    if (language == "Gujarati") return 2;
    return -1;
}

eng::FontFace LocalizationManager::currentFont() { return fontOf(UserPrefs::Language()); }

eng::FontFace LocalizationManager::fontOf(const std::string& language) {
    const int i = languageIndex(language);
    if (i == 1) return instance ? instance->fontHindi : eng::FontFace::Devanagari;
    if (i == 2) return instance ? instance->fontGujarati : eng::FontFace::Gujarati;
    return instance ? instance->fontEnglish : eng::FontFace::Latin;
}

namespace {
// A manager made by create() inside a scene build that has not woken yet.
eng::Ref<LocalizationManager> g_created;
}  // namespace

LocalizationManager* LocalizationManager::create(eng::GameObject* parent) {
    if (instance) return instance;
    if (auto* m = g_created.get()) return m;
    eng::LifecycleBatch batch;
    eng::GameObject* g = eng::GameObject::create("LocalizationManager", parent);
    auto* m = g->addComponent<LocalizationManager>();
    m->dataDictionary = stringTable();
    g_created = m;
    return m;
}
