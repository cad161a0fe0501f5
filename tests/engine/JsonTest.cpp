// Parsing helpers never throw and say what went wrong.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Log.h"

namespace {

TEST(Json, ParsesValidText) {
    auto v = eng::parseJson(R"({"id":"12","n":[1,2,3]})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)["id"], "12");
    EXPECT_EQ((*v)["n"].size(), 3u);
    // Any JSON value may stand at the top level here; parseJsonObject is the one that insists on
    // an object.
    EXPECT_TRUE(eng::parseJson("[]").has_value());
    EXPECT_TRUE(eng::parseJson("\"text\"").has_value());
}

TEST(Json, MalformedTextGivesNothingAndALogLine) {
    for (const char* bad : {"", "{", "{\"a\":}", "Error", "[1,2", "{\"a\":1} trailing", "\xff\xfe"}) {
        // A fresh capture for each input keeps a line logged for an earlier one from satisfying
        // the check.
        eng::LogCapture log;
        EXPECT_FALSE(eng::parseJson(bad, "friends answer").has_value()) << bad;
        EXPECT_TRUE(log.contains("Malformed JSON in friends answer")) << bad;
    }
}

TEST(Json, ObjectParserRejectsOtherValues) {
    EXPECT_TRUE(eng::parseJsonObject("{}").has_value());
    for (const char* other : {"[]", "1", "\"x\"", "null"}) {
        eng::LogCapture log;
        EXPECT_FALSE(eng::parseJsonObject(other, "app data").has_value()) << other;
        EXPECT_TRUE(log.contains("app data")) << other;
    }
}

TEST(Json, WritingInvalidUtf8DoesNotThrow) {
    // The byte 0xff never occurs in valid UTF-8, so the text written has to differ from the input
    // and still parse.
    eng::Json v = {{"name", std::string("bad\xff")}};
    std::string text;
    EXPECT_NO_THROW(text = eng::toJsonText(v));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_TRUE(eng::parseJson(text).has_value());
}

// Builds the opening marks, then the closing ones: nested(3) is "[[[]]]", and an empty close
// leaves every level open.
std::string nested(int levels, const char* open = "[", const char* close = "]") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

TEST(Json, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    // An object level needs a key and a value, so this repeats {"a": around a final 1, which two
    // levels would make {"a":{"a":1}}.
    const std::string deepObject = [] {
        std::string t;
        for (int i = 0; i < 100000; ++i) t += "{\"a\":";
        t += "1";
        for (int i = 0; i < 100000; ++i) t += "}";
        return t;
    }();
    // 65 is the first depth past the limit. The last text is also malformed, yet must be reported
    // as too deep, which shows that depth is checked first.
    for (const std::string& deep : {nested(100000), deepObject, nested(65), nested(100000, "[", "")}) {
        eng::LogCapture log;
        EXPECT_FALSE(eng::parseJson(deep, "the friends list").has_value());
        EXPECT_TRUE(log.contains("Refused JSON in the friends list: nested deeper than 64 levels")) << deep.size();
    }
    // Exactly 64 levels are still accepted and can be written out again.
    auto atLimit = eng::parseJson(nested(64));
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_FALSE(eng::toJsonText(*atLimit).empty());
    EXPECT_FALSE(eng::parseJson(nested(3), {}, {.maxDepth = 2}).has_value());
}

TEST(Json, BracketsInsideStringsDoNotCountAsNesting) {
    // The escaped quote in the middle doesn't end the string. A depth count that took it for the
    // end would see 1000 opening braces and refuse the text. Decoded, the string holds 1000 + 1 +
    // 1000 = 2001 characters.
    const std::string text = "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]";
    auto v = eng::parseJson(text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)[0].get<std::string>().size(), 2001u);
}

TEST(Json, TextBeyondTheSizeLimitIsRefused) {
    // 3 * 1024 * 1024 = 3145728 characters plus two brackets and two quotes give the 3145732 bytes
    // in the message.
    const std::string big = "[\"" + std::string(3 * 1024 * 1024, 'x') + "\"]";
    eng::LogCapture log;
    EXPECT_FALSE(eng::parseJson(big, "the more-games list").has_value());
    EXPECT_TRUE(log.contains("Refused JSON in the more-games list: 3145732 bytes, more than the 2097152 allowed"));
    EXPECT_FALSE(eng::parseJsonObject(R"({"a":"0123456789"})", {}, {.maxBytes = 10}).has_value());
    // Both limits are inclusive: "[[1]]" is exactly 5 bytes long and 2 levels deep.
    EXPECT_TRUE(eng::withinJsonLimits("[[1]]", {}, {.maxBytes = 5, .maxDepth = 2}));
}

}  // namespace
