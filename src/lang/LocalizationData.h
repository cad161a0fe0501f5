#pragma once
// One row of the string table: a key and its text in each installed
// language, by the name the language setting saves ("English", "Hindi").
#include <map>
#include <string>

struct LocalizationData {
    std::string Key;
    std::map<std::string, std::string> Values;
};
