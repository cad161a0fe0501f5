#pragma once
// JSON values for the game's small text formats and web answers.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::json;

// Parses text into a value. Malformed text never throws: it writes one
// diagnostic line (with what, when given, naming the source) and yields nothing.
std::optional<Json> parseJson(std::string_view text, std::string_view what = {});

// Parses text that must hold a JSON object; anything else yields nothing.
std::optional<Json> parseJsonObject(std::string_view text, std::string_view what = {});

// One-line text of a value. Invalid UTF-8 in strings is replaced instead of
// throwing, so this never fails.
std::string toJsonText(const Json& value);

}  // namespace eng
