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
    EXPECT_TRUE(eng::parseJson("[]").has_value());
    EXPECT_TRUE(eng::parseJson("\"text\"").has_value());
}

TEST(Json, MalformedTextGivesNothingAndALogLine) {
    // The inputs cover empty text, objects and an array cut short, a bare word, a complete object
    // with text after it, and bytes that are not UTF-8. The second argument must reappear in the
    // log line, so a reader can tell which input was bad.
    for (const char* bad : {"", "{", "{\"a\":}", "Error", "[1,2", "{\"a\":1} trailing", "\xff\xfe"}) {
        eng::LogCapture log;
        EXPECT_FALSE(eng::parseJson(bad, "friends answer").has_value()) << bad;
        EXPECT_TRUE(log.contains("Malformed JSON in friends answer")) << bad;
    }
}

TEST(Json, ObjectParserRejectsOtherValues) {
    EXPECT_TRUE(eng::parseJsonObject("{}").has_value());
    // All four are valid JSON, so the refusal has to come from the type of the top-level value.
    for (const char* other : {"[]", "1", "\"x\"", "null"}) {
        eng::LogCapture log;
        EXPECT_FALSE(eng::parseJsonObject(other, "app data").has_value()) << other;
        EXPECT_TRUE(log.contains("app data")) << other;
    }
}

TEST(Json, WritingInvalidUtf8DoesNotThrow) {
    // The byte 0xFF cannot occur in UTF-8, yet the text written for it must still parse.
    eng::Json v = {{"name", std::string("bad\xff")}};
    std::string text;
    EXPECT_NO_THROW(text = eng::toJsonText(v));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_TRUE(eng::parseJson(text).has_value());
}

}  // namespace
