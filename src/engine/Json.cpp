/*
 * Guards and wraps the JSON parser so that bad input ends in one log line and an empty result
 * instead of an exception. Text passes the size check, then the nesting scan, and is parsed after
 * both. The object variant builds on the general one and adds a check of the top-level type.
 */
#include "engine/Json.h"

#include <algorithm>

#include "engine/Log.h"

namespace eng {

namespace {

std::string refusal(std::string_view what) {
    std::string line = "Refused JSON";
    if (!what.empty()) line.append(" in ").append(what);
    return line;
}

// The deepest nesting of arrays and objects in text, counted outside strings;
// stops counting once past limit.
int nestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so the escaped quote in "a\"[" does not
            // end the string and the bracket still counts as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // The first level past the limit settles the answer: with limit 64, a thousand '['
            // return 65 after 65 characters.
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is left for the parser to reject; depth does not
            // go negative.
            --depth;
        }
    }
    return deepest;
}

}  // namespace

bool withinJsonLimits(std::string_view text, std::string_view what, const JsonLimits& limits) {
    // Size comes first, so the nesting scan below has at most maxBytes to read.
    if (text.size() > limits.maxBytes) {
        Log::warning(refusal(what) + ": " + std::to_string(text.size()) + " bytes, more than the " +
                     std::to_string(limits.maxBytes) + " allowed");
        return false;
    }
    if (nestingDepth(text, limits.maxDepth) > limits.maxDepth) {
        Log::warning(refusal(what) + ": nested deeper than " + std::to_string(limits.maxDepth) + " levels");
        return false;
    }
    return true;
}

std::optional<Json> parseJson(std::string_view text, std::string_view what, const JsonLimits& limits) {
    if (!withinJsonLimits(text, what, limits)) return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        std::string line = "Malformed JSON";
        if (!what.empty()) line.append(" in ").append(what);
        // Where the parser gave up helps more than the (possibly large) text itself.
        try {
            // The first parse reports failure without a reason, so malformed text is parsed again
            // with exceptions on, just for the message.
            const Json again = Json::parse(text.begin(), text.end());
            (void)again;
        } catch (const Json::exception& e) {
            line.append(": ").append(e.what());
        }
        Log::warning(line);
        return std::nullopt;
    }
    return value;
}

std::optional<Json> parseJsonObject(std::string_view text, std::string_view what, const JsonLimits& limits) {
    auto value = parseJson(text, what, limits);
    if (!value) return std::nullopt;
    if (!value->is_object()) {
        std::string line = "Expected a JSON object";
        if (!what.empty()) line.append(" in ").append(what);
        line.append(", got ").append(value->type_name());
        Log::warning(line);
        return std::nullopt;
    }
    return value;
}

std::string toJsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace eng
