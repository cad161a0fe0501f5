/*
 * Wraps the JSON library's parser and writer so that malformed text ends in one warning and an
 * empty optional. The object-only variant runs the general parse first and then checks the type.
 */
#include "engine/Json.h"

#include "engine/Log.h"

namespace eng {

std::optional<Json> parseJson(std::string_view text, std::string_view what) {
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        std::string line = "Malformed JSON";
        if (!what.empty()) line.append(" in ").append(what);
        // Where the parser gave up helps more than the (possibly large) text itself.
        try {
            // The first parse ran with exceptions off and left no message. This second one is paid
            // for only on failure, and the exception's text tells where parsing stopped.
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

std::optional<Json> parseJsonObject(std::string_view text, std::string_view what) {
    auto value = parseJson(text, what);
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
