// Typing into a text field (every key counts, the caret, scrolling, the
// limit said out loud) and labels that must fit their width.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/UserText.h"

using namespace eng;

namespace {

// A measurer with known widths: every code point is half the font size wide.
class FixedWidths : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        TextMetrics::setMeasurer([](const std::string& text, FontFace, int size, bool) {
            size_t n = 0;
            for (unsigned char c : text) n += (c & 0xC0) != 0x80;
            return static_cast<float>(n) * size * 0.5f;
        });
    }
    void TearDown() override {
        TextMetrics::setMeasurer(nullptr);
        Engine::reset();
    }
    static void frame() { Engine::frame(Engine::kDefaultStep); }

    InputField* makeField(size_t limit) {
        GameObject* g = GameObject::create("Field");
        g->size = {220, 50};
        GameObject* l = GameObject::create("Text", g);
        l->size = {200, 50};
        auto* t = l->addComponent<Text>();
        t->fontSize = 20;  // 10 units a character: 20 characters fill the label
        auto* f = g->addComponent<InputField>();
        f->textComponent = t;
        f->characterLimit = limit;
        GameObject* caret = GameObject::create("Caret", g);
        caret->addComponent<Image>();
        caret->setActive(false);
        f->caret = caret;
        GameObject* notice = GameObject::create("Notice", g);
        notice->setActive(false);
        f->limitNotice = notice;
        frame();
        Input::setFocusedInput(f);
        return f;
    }
};

}  // namespace

TEST(TextEdits, EveryKeyOfAFrameIsAppliedInTheOrderItCame) {
    struct Case {
        std::string before;
        std::vector<std::string> edits;  // "" is a Backspace press
        size_t limit;
        std::string after;
        bool refused;
    };
    const Case cases[] = {
        {"Ravi", {"", "", "", ""}, 0, "", false},                      // four fast Backspaces, one frame
        {"Ravi", {"", "", "", "", ""}, 0, "", false},                  // more than there is
        {"ab", {"c", "", "d"}, 0, "abd", false},                       // typing and deleting interleaved
        {"रवि", {""}, 0, "रव", false},                                 // one code point, not one byte
        {"abc", {"defg"}, 5, "abcde", true},                           // the limit refuses the rest
        {"abcde", {"", "x"}, 5, "abcdx", false},                       // room again after a Backspace
        {"", {"\xC3\xA9\xC3\xA9\xC3\xA9"}, 2, "\xC3\xA9\xC3\xA9", true},  // counted in characters
        // Never taken: control characters, line breaks, marks that follow no
        // letter, broken UTF-8; none of them counts against the limit.
        {"Ra", {"\n", "v", "\t\x01\x7f", "i"}, 4, "Ravi", false},
        {"", {"\xCC\x81\xCC\x81\xCC\x81"}, 0, "", false},             // U+0301 alone
        {"a ", {"\xCC\x81"}, 0, "a ", false},                         // after a space
        {"a", {"\xCC\x81"}, 0, "a\xCC\x81", false},                  // after a letter: kept
        {"a", {std::string(6, '\0')}, 0, "a", false},
        {"a", {"\xE2\x80\xA8" "b" "\xC2\x85"}, 0, "ab", false},            // U+2028, U+0085
        {"x", {"\xFF\xC3"}, 0, "x", false},
        {"", {"क", "्", "ष", "े", "ं"}, 0, "क्षें", false},           // Devanagari marks, one at a time
        {"ઘ", {"ો", "ં"}, 0, "ઘોં", false},                            // Gujarati
    };
    for (const Case& c : cases) {
        std::string s = c.before;
        EXPECT_EQ(InputField::applyEdits(s, c.edits, c.limit), c.refused) << c.before;
        EXPECT_EQ(s, c.after) << c.before;
    }
}

TEST(LabelText, ControlCharactersBreaksAndLoneMarksAreTakenOut) {
    const std::string column = "\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81";  // six U+0301
    const struct {
        std::string in, out;
    } cases[] = {
        {"Asha Patel", "Asha Patel"},
        {"रवि कुमार", "रवि कुमार"},
        {"પ્રિયા શાહ", "પ્રિયા શાહ"},
        {"Jos\xC3\xA9 Ram\xC3\xB3n", "Jos\xC3\xA9 Ram\xC3\xB3n"},
        {"e\xCC\x81", "e\xCC\x81"},          // a decomposed é
        {column, ""},                          // a name of marks alone
        {"Ravi\n99999999", "Ravi 99999999"},   // a newline reads as a space
        {"A\r\nB\tC\x1b[31mD", "A B C[31mD"},
        {"\nRavi \n\n", "Ravi "},
        {"Ravi\n\xCC\x81", "Ravi"},
        {"Ravi\xE2\x80\xA8Kumar", "Ravi Kumar"},  // U+2028
        {"\xC2\x9B" "1m", "1m"},                 // C1 control U+009B
        {"a" + column, "a\xCC\x81"},                       // never the same mark twice
        {"a\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85", "a\xCC\x81\xCC\x82\xCC\x83"},  // at most three
        {"रवि\xE0\xA5\x8D\xE0\xA5\x8D\xE0\xA5\x8D", "रवि\xE0\xA5\x8D"},  // stacked viramas
        {" \xCC\x81x", " x"},
        {"bad\xFF\xFE\xC0\x80utf", "badutf"},    // broken and overlong UTF-8
        {"\xED\xA0\x80x", "x"},                  // a surrogate
        {"Zero\xE2\x80\x8Dwidth", "Zero\xE2\x80\x8Dwidth"},  // ZWJ is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanLabelText(c.in), c.out) << c.in;
        EXPECT_EQ(cleanLabelText(c.out), c.out) << "clean text stays as it is: " << c.out;
    }
    EXPECT_TRUE(isCombiningMark(0x0301));
    EXPECT_TRUE(isCombiningMark(0x094D));  // Devanagari virama
    EXPECT_TRUE(isCombiningMark(0x0ABE));  // Gujarati vowel sign aa
    EXPECT_FALSE(isCombiningMark('a'));
    EXPECT_FALSE(isCombiningMark(0x0915));
}

TEST_F(FixedWidths, FastBackspacesInOneFrameEachDeleteACharacter) {
    InputField* f = makeField(0);
    f->setText("Priyanka");
    for (int i = 0; i < 5; ++i) Input::pushKey(Input::KeyBackspace, true);
    Input::pushText("a");
    frame();
    EXPECT_EQ(f->text, "Pria");
}

TEST_F(FixedWidths, TheFieldScrollsToItsEndWithACaretAndSaysWhenTheNameIsTooLong) {
    InputField* f = makeField(24);
    Input::pushText("abcdefghij");
    frame();
    ASSERT_TRUE(f->caret->activeSelf());
    EXPECT_EQ(f->textComponent->text, "abcdefghij");
    // The caret stands right after the text (the label's left edge is at -100).
    EXPECT_NEAR(f->caret->localPosition.x, -100 + 100 + 2, 0.01);

    Input::pushText("klmnopqrstuvwxyz");  // 26 in all: the limit takes 24
    frame();
    EXPECT_EQ(f->text, "abcdefghijklmnopqrstuvwx");
    EXPECT_TRUE(f->limitNotice->activeSelf()) << "the cut is said, not silent";
    // 200 units hold 19 characters with the caret's room: the start scrolls away.
    EXPECT_EQ(f->textComponent->text, "fghijklmnopqrstuvwx");
    Engine::runSeconds(f->noticeSeconds + 0.2);
    EXPECT_FALSE(f->limitNotice->activeSelf());

    // Leaving the field shows the whole text again, without the caret.
    f->endEdit();
    EXPECT_EQ(f->textComponent->text, "abcdefghijklmnopqrstuvwx");
    frame();
    EXPECT_FALSE(f->caret->activeSelf());
}

TEST_F(FixedWidths, ALabelTooWideIsDrawnSmallerThenCutWithAnEllipsis) {
    Text t;
    t.fontSize = 20;
    t.minFontSize = 16;
    t.text = "Guest";  // 50 wide
    auto fitted = TextMetrics::fit(t, 100);
    EXPECT_EQ(fitted.text, "Guest");
    EXPECT_EQ(fitted.fontSize, 20);

    t.text = "Vikramaditya";  // 12 characters: 120 at 20, 96 at 16
    fitted = TextMetrics::fit(t, 100);
    EXPECT_EQ(fitted.text, "Vikramaditya");
    EXPECT_EQ(fitted.fontSize, 16);

    t.text = "Maharaja Vikramaditya";  // 21 characters: cut at 16 (8 a character)
    fitted = TextMetrics::fit(t, 100);
    EXPECT_EQ(fitted.fontSize, 16);
    EXPECT_EQ(fitted.text, "Maharaja Vi\xE2\x80\xA6");  // 11 + the ellipsis = 96
    EXPECT_LE(TextMetrics::width(fitted.text, t.font, fitted.fontSize), 100);

    t.minFontSize = 0;  // not asked for: drawn as it is
    EXPECT_EQ(TextMetrics::fit(t, 100).text, t.text);
}

TEST_F(FixedWidths, AButtonFollowsItsCaptionsWidth) {
    GameObject* b = GameObject::create("Button");
    b->size = {84, 36};
    b->addComponent<Image>();
    GameObject* l = GameObject::create("Text", b);
    auto* t = l->addComponent<Text>();
    t->fontSize = 20;
    t->text = "Add here";  // 80
    auto* fit = b->addComponent<FitToText>();
    fit->caption = t;
    fit->padding = 12;
    fit->minWidth = 84;
    int redraws = 0;
    fit->redraw = [&](Vec2) {
        ++redraws;
        return Sprite{};
    };
    frame();
    EXPECT_FLOAT_EQ(b->size.x, 104);
    t->text = "OK";
    frame();
    EXPECT_FLOAT_EQ(b->size.x, 84) << "never below the least width";
    EXPECT_EQ(redraws, 2);
}
