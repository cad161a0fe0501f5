#pragma once
// JSON values for the game's small text formats and web answers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

using Json = nlohmann::json;

// How much text a reader takes in. Writing, copying and comparing a value
// recurse once per level of nesting, so a value nested without bound would
// overflow the stack wherever it is used next; and every answer or file the
// game reads is small. Text beyond either bound is refused before parsing.
struct JsonLimits {
    std::size_t maxBytes = 2 * 1024 * 1024;
    int maxDepth = 64;
};

// True when text is within the limits; otherwise writes one diagnostic line
// (with what, when given, naming the source) and yields false. Only the
// nesting of arrays and objects counts as depth (a bare value is depth 0,
// "[1]" is depth 1); brackets inside strings do not count.
bool withinJsonLimits(std::string_view text, std::string_view what = {}, const JsonLimits& limits = {});

// Parses text into a value. Malformed text, or text beyond the limits, never
// throws: it writes one diagnostic line (with what, when given, naming the
// source) and yields nothing.
std::optional<Json> parseJson(std::string_view text, std::string_view what = {}, const JsonLimits& limits = {});

// Parses text that must hold a JSON object; anything else yields nothing.
std::optional<Json> parseJsonObject(std::string_view text, std::string_view what = {}, const JsonLimits& limits = {});

// One-line text of a value. Invalid UTF-8 in strings is replaced instead of
// throwing, so this never fails.
std::string toJsonText(const Json& value);

}  // namespace eng
