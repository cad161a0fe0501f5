#pragma once
// One row of the string table: a key and its text in the three languages.
#include <string>

struct LocalizationData {
    std::string Key;
    std::string ValueE;  // English
    std::string ValueH;  // Hindi
    std::string ValueG;  // Gujarati
};
