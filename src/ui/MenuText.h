#pragma once
// Texts of the menu by string key, in the saved language.
#include <string>

#include "engine/Ui.h"

namespace menutext {

// The text of key in the saved language (through the scene's
// LocalizationManager; the menu's own table when there is none).
std::string get(const std::string& key);
// Replaces "{0}" by a and "{1}" by b.
std::string format(std::string text, long long a, long long b = 0);
// Points a label at a key: its text now, and again on every language change
// when the label carries a LocalizedText.
void bind(eng::Text* label, const std::string& key);

}  // namespace menutext
