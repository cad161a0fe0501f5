/*
 * Looks up menu strings by key, fills numbers into them and writes them to labels.
 */
#include "ui/MenuText.h"

#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"

namespace menutext {

std::string get(const std::string& key) { return LocalizationManager::Get(key); }

std::string format(std::string text, long long a, long long b) {
    auto replace = [&text](const std::string& tag, const std::string& value) {
        // Resuming past the inserted digits replaces every occurrence of the tag.
        for (size_t pos = text.find(tag); pos != std::string::npos; pos = text.find(tag, pos + value.size()))
            text.replace(pos, tag.size(), value);
    };
    replace("{0}", std::to_string(a));
    replace("{1}", std::to_string(b));
    return text;
}

void bind(eng::Text* label, const std::string& key) {
    if (!label) return;
    if (auto* lt = label->go().getComponent<LocalizedText>()) {
        // The key is stored first, so setText and later language changes use the new one.
        lt->key = key;
        lt->setText();
    }
    label->text = get(key);
}

}  // namespace menutext
