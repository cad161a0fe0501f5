// String table lookups, localized labels and the string table's content.
#include <set>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "lang/LocalizedTextEdited.h"
#include "lang/StringTable.h"
#include "shell/ShellTestSupport.h"

using eng::Engine;
using eng::FontFace;
using eng::GameObject;

namespace {

// Gives each test its own manager holding the four short rows below, so the expected strings
// depend on this file and not on the game's table. The tests share one pattern: save a language,
// build a label, change the language with switchTo and read the engine's Text back. Tests about
// the game's own table skip this fixture or destroy its manager first.
class LocalizationTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        manager = GameObject::create("Loc")->addComponent<LocalizationManager>();
        // The assignment replaces any rows the manager already has. Two rows share the key "dup"
        // on purpose, so that a lookup has to show which of them it takes.
        manager->dataDictionary = {
            {"play", {{"English", "Play"}, {"Hindi", "खेलें"}, {"Gujarati", "રમો"}}},
            {"Play", {{"English", "PLAY"}, {"Hindi", "खेलो"}, {"Gujarati", "રમો!"}}},  // keys are case-sensitive
            {"dup", {{"English", "first"}, {"Hindi", "पहला"}, {"Gujarati", "પહેલું"}}},
            {"dup", {{"English", "second"}, {"Hindi", "दूसरा"}, {"Gujarati", "બીજું"}}},
        };
    }

    // A label with a LocalizedText, started.
    eng::Text* label(const std::string& key, int size, const std::string& authored = "authored") {
        // The authored text, the size and the key must all be set before the frame runs. That
        // frame starts the LocalizedText, which takes the Text's size at that moment as its base
        // size and then writes the translation over the text.
        GameObject* g = GameObject::create("Label");
        auto* t = g->addComponent<eng::Text>();
        t->text = authored;
        t->fontSize = size;
        g->addComponent<LocalizedText>()->key = key;
        Engine::frame(Engine::kDefaultStep);
        return t;
    }

    // The language is saved before the broadcast because the labels read the saved language when
    // the broadcast reaches them. In the other order they would refresh in the old language.
    void switchTo(const std::string& language) {
        UserPrefs::Language(language);
        manager->OnFontsChanged();
    }

    // Belongs to the "Loc" object, so it must not be used once a test has destroyed that object.
    LocalizationManager* manager = nullptr;
};

// One lookup: the language to save, the key to ask for and the text that must come back.
struct LookupCase {
    const char* language;
    const char* key;
    const char* expected;
};

// A miss in either the language or the key gives the fixed text "No string Found". The lookup does
// not try the English column, so "French" with "play" misses although the row exists.
TEST_F(LocalizationTest, LookupFollowsTheSavedLanguageWithoutFallback) {
    const LookupCase cases[] = {
        {"English", "play", "Play"},
        {"Hindi", "play", "खेलें"},
        {"Gujarati", "play", "રમો"},
        {"English", "Play", "PLAY"},
        {"English", "PLAY", "No string Found"},
        {"English", "missing", "No string Found"},
        {"Hindi", "missing", "No string Found"},
        {"", "play", "No string Found"},         // no language chosen yet
        {"French", "play", "No string Found"},   // not one of the three
        {"english", "play", "No string Found"},  // the saved name is exact
        {"English", "dup", "first"},             // the first row wins
        {"Gujarati", "dup", "પહેલું"},
    };
    for (const auto& c : cases) {
        // Saved again for each row, so no case depends on the one before it.
        UserPrefs::Language(c.language);
        EXPECT_EQ(manager->GetStringFromKey(c.key), c.expected) << c.language << " / " << c.key;
        // The static call has to reach the fixture's manager through the instance pointer and give
        // the same answer as the direct call.
        EXPECT_EQ(LocalizationManager::Get(c.key), c.expected) << "through the instance";
    }
}

TEST_F(LocalizationTest, ASecondManagerRemovesItsOwnObject) {
    // A Ref turns false once its object is destroyed, so it can still be tested after the frame,
    // where a plain pointer would dangle.
    eng::Ref<GameObject> other = GameObject::create("Other");
    other->addComponent<LocalizationManager>();
    Engine::frame(Engine::kDefaultStep);
    // The first manager keeps the instance; the newcomer removes its whole object, not just its
    // component.
    EXPECT_EQ(LocalizationManager::instance, manager);
    EXPECT_FALSE(other);
}

TEST_F(LocalizationTest, WithoutAManagerTheGameTableIsUsed) {
    // The destruction is complete, and the instance pointer null, after the next frame, so the
    // frame must come before the check.
    GameObject::destroy(&manager->go());
    Engine::frame(Engine::kDefaultStep);
    ASSERT_EQ(LocalizationManager::instance, nullptr);
    UserPrefs::Language("Hindi");
    // The fixture's rows have no "reward_message", so this Hindi text can only come from the
    // game's table.
    EXPECT_EQ(LocalizationManager::Get("reward_message"), "आपका इनाम:");
}

// No language is saved here, so the test relies on starting with none chosen. The size stays at 30
// because the extra twelve belongs to Hindi and Gujarati.
TEST_F(LocalizationTest, BeforeALanguageIsChosenLabelsShowNoStringInTheEnglishFontAtTheirSize) {
    eng::Text* t = label("play", 30);
    EXPECT_EQ(t->text, "No string Found");
    EXPECT_EQ(t->font, FontFace::Latin);
    EXPECT_EQ(t->fontSize, 30);
}

// The shown size is worked out from the remembered base, not from the size on screen: 30 + 12 = 42
// in Hindi or Gujarati, and 30 again in English.
TEST_F(LocalizationTest, ScriptLanguagesAddTwelveToTheRememberedBaseSize) {
    UserPrefs::Language("English");
    eng::Text* t = label("play", 30);
    auto* lt = t->go().getComponent<LocalizedText>();
    // This is the component's remembered base size; t->fontSize is the size on screen.
    EXPECT_EQ(lt->fontSize, 30);

    struct Step {
        const char* language;
        FontFace font;
        int size;
        const char* text;
    };
    // Hindi and Gujarati each appear twice in a row. If twelve were added to the size on screen,
    // the second switch would give 54 instead of 42.
    const Step steps[] = {
        {"Hindi", FontFace::Devanagari, 42, "खेलें"},  {"Gujarati", FontFace::Gujarati, 42, "રમો"},
        {"English", FontFace::Latin, 30, "Play"},       {"Hindi", FontFace::Devanagari, 42, "खेलें"},
        {"Hindi", FontFace::Devanagari, 42, "खेलें"},  {"English", FontFace::Latin, 30, "Play"},
        {"Gujarati", FontFace::Gujarati, 42, "રમો"},  {"Gujarati", FontFace::Gujarati, 42, "રમો"},
        {"English", FontFace::Latin, 30, "Play"},
    };
    for (const auto& s : steps) {
        switchTo(s.language);
        EXPECT_EQ(t->font, s.font) << s.language;
        EXPECT_EQ(t->fontSize, s.size) << s.language;
        EXPECT_EQ(t->text, s.text) << s.language;
    }
    // An unknown language keeps the size it had and falls back to the English font.
    switchTo("Hindi");
    // Coming from Hindi makes the kept size visible: 42 stays, where a reset to the base would
    // give 30.
    switchTo("Klingon");
    EXPECT_EQ(t->font, FontFace::Latin);
    EXPECT_EQ(t->fontSize, 42);
    EXPECT_EQ(t->text, "No string Found");
}

// The base must be taken before the first resize. With 24 authored, Hindi shows 24 + 12 = 36 and
// English goes back to 24; a base taken too late would leave English at 36.
TEST_F(LocalizationTest, ALabelStartedInHindiRemembersItsAuthoredSize) {
    UserPrefs::Language("Hindi");
    eng::Text* t = label("play", 24);
    EXPECT_EQ(t->fontSize, 36);
    switchTo("English");
    EXPECT_EQ(t->fontSize, 24);
    switchTo("Gujarati");
    EXPECT_EQ(t->fontSize, 36);
}

// With an empty key only the text lookup is skipped. The font and the size still follow the
// language, here 20 + 12 = 32.
TEST_F(LocalizationTest, AnEmptyKeyKeepsTheAuthoredTextButFollowsTheFont) {
    UserPrefs::Language("Gujarati");
    eng::Text* t = label("", 20, "37");
    EXPECT_EQ(t->text, "37");
    EXPECT_EQ(t->font, FontFace::Gujarati);
    EXPECT_EQ(t->fontSize, 32);
}

TEST_F(LocalizationTest, DisabledLabelsAreNotSubscribedAndCatchUpWhenEnabled) {
    UserPrefs::Language("English");
    eng::Text* t = label("play", 30);
    t->go().setActive(false);
    switchTo("Hindi");
    // The label was inactive during the broadcast, so it still holds its English text although
    // Hindi is saved.
    EXPECT_EQ(t->text, "Play");
    t->go().setActive(true);
    // Re-enabled labels are subscribed again; the next change reaches them.
    switchTo("Gujarati");
    EXPECT_EQ(t->text, "રમો");
    // The base of 30 survived the time spent disabled: 30 + 12 = 42.
    EXPECT_EQ(t->fontSize, 42);
}

TEST_F(LocalizationTest, TheSetFontsMessageRefontsALabel) {
    UserPrefs::Language("English");
    eng::Text* t = label("play", 30);
    UserPrefs::Language("Hindi");  // no broadcast
    EXPECT_EQ(t->text, "Play");
    // The message is found by its name, so the string must match the name LocalizedText answers
    // to. It does the same refresh as a broadcast from the manager, but for this object alone.
    t->go().broadcastMessage("setFonts");
    EXPECT_EQ(t->text, "खेलें");
    EXPECT_EQ(t->fontSize, 42);
}

// LocalizedTextEdited takes its fonts from its own list and leaves the size alone. A LocalizedText
// at 28 would go to 40 in Hindi; this one stays at 28.
TEST_F(LocalizationTest, EditedLabelsUseTheirOwnFontsAndNeverResize) {
    GameObject* g = GameObject::create("Edited");
    auto* t = g->addComponent<eng::Text>();
    t->fontSize = 28;
    auto* e = g->addComponent<LocalizedTextEdited>();
    e->key = "play";
    // The order is English, Hindi, Gujarati. A language that is none of these, such as the unset
    // one below, gets the first font.
    e->customeFonts = {FontFace::LatinBold, FontFace::Devanagari, FontFace::Gujarati};
    UserPrefs::Language("English");
    // The key, the fonts and the language are all in place before this first frame, which sets the
    // font and the text.
    Engine::frame(Engine::kDefaultStep);
    EXPECT_EQ(t->font, FontFace::LatinBold);
    EXPECT_EQ(t->text, "Play");
    const struct {
        const char* language;
        FontFace font;
        const char* text;
    } cases[] = {{"Hindi", FontFace::Devanagari, "खेलें"},
                 {"Gujarati", FontFace::Gujarati, "રમો"},
                 {"", FontFace::LatinBold, "No string Found"},
                 {"English", FontFace::LatinBold, "Play"}};
    for (const auto& c : cases) {
        switchTo(c.language);
        EXPECT_EQ(t->font, c.font) << c.language;
        EXPECT_EQ(t->fontSize, 28) << c.language;
        EXPECT_EQ(t->text, c.text) << c.language;
    }
}

TEST_F(LocalizationTest, AttachFindsTheCaptionOfAButton) {
    GameObject* b = GameObject::create("Button");
    GameObject* caption = GameObject::create("Text", b);
    caption->addComponent<eng::Text>();
    LocalizedText* lt = LocalizedText::attach(b, "play");
    ASSERT_NE(lt, nullptr);
    // The component goes on the child that holds the Text, not on the button passed in.
    EXPECT_EQ(lt->gameObject(), caption);
    // An object with no Text on or below it gets no component, so callers must expect a null
    // result.
    EXPECT_EQ(LocalizedText::attach(GameObject::create("Empty"), "play"), nullptr);
}

// ---- the game's string table ----

bool hasScript(const std::string& s, unsigned lo, unsigned hi) {
    // The bound is written as i + 2 < size because size() - 2 would wrap round to a huge number
    // for strings shorter than two bytes.
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // A lead byte of the form 1110xxxx opens a three-byte UTF-8 sequence, the length used for
        // U+0800 to U+FFFF, where both scripts lie. ASCII and continuation bytes are skipped.
        if ((c & 0xF0) != 0xE0) continue;
        // Joins 4, 6 and 6 payload bits. For the bytes E0 AA B0 this is 0 | 0x2A << 6 | 0x30 =
        // 0xAB0, which lies in the Gujarati range 0x0A80 to 0x0AFF.
        unsigned cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                      (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
        // One matching character is enough, so a translation that keeps a Latin name inside it
        // still passes.
        if (cp >= lo && cp <= hi) return true;
    }
    return false;
}

TEST(StringTableTest, EveryRowHasAUniqueKeyAndAllThreeLanguages) {
    const auto& table = stringTable();
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(table.empty());
    std::set<std::string> keys;
    for (const auto& row : table) {
        EXPECT_FALSE(row.Key.empty());
        // The insert reports false for a key already seen. A lookup takes the first match, so a
        // second row with the same key could not be reached.
        EXPECT_TRUE(keys.insert(row.Key).second) << "duplicate key " << row.Key;
        // Exactly three values, together with the three at() calls below, means these languages
        // and no others. A missing name makes at() throw, which fails the test.
        ASSERT_EQ(row.Values.size(), 3u) << row.Key;
        const std::string& ValueE = row.Values.at("English");
        const std::string& ValueH = row.Values.at("Hindi");
        const std::string& ValueG = row.Values.at("Gujarati");
        EXPECT_FALSE(ValueE.empty()) << row.Key;
        EXPECT_FALSE(ValueH.empty()) << row.Key;
        EXPECT_FALSE(ValueG.empty()) << row.Key;
        // A language name reads the same everywhere; every other row is
        // written in the language's own script.
        const bool sameEverywhere = ValueE == ValueH && ValueH == ValueG;
        if (sameEverywhere) continue;
        EXPECT_TRUE(hasScript(ValueH, 0x0900, 0x097F)) << row.Key << ": " << ValueH;
        EXPECT_TRUE(hasScript(ValueG, 0x0A80, 0x0AFF)) << row.Key << ": " << ValueG;
        // This range spans both Indian scripts, so a translation placed in the English column by
        // mistake is caught.
        EXPECT_FALSE(hasScript(ValueE, 0x0900, 0x0AFF)) << row.Key << ": " << ValueE;
    }
}

TEST(StringTableTest, KeysUsedFromCodeArePresent) {
    const auto& table = stringTable();
    for (const char* key : {"reward_message", "loading", "exit_question", "exit_cost_before", "exit_cost_after",
                            "game_declare", "game_group", "game_discard", "game_stock", "game_next_round"}) {
        bool found = false;
        for (const auto& row : table) found = found || row.Key == key;
        EXPECT_TRUE(found) << key;
    }
    // The exit question's English pieces read as corrected copy.
    EXPECT_EQ(LocalizationManager::Lookup(table, "exit_question", "English"), "Are you sure you want to quit?");
    // The two pieces are joined round the coloured amount with nothing added, so the spaces at the
    // joins have to be in the table itself.
    EXPECT_EQ(LocalizationManager::Lookup(table, "exit_cost_before", "English") + "<color=red>370</color>" +
                  LocalizationManager::Lookup(table, "exit_cost_after", "English"),
              "If you leave now, you will lose <color=red>370</color> of your coins!");
}

// What English players read: the texts the code writes stay the keys (and
// the log lines), the English column gives the copy. Misspellings and the
// names the game once had never reach the screen.
TEST(StringTableTest, TheEnglishCopyIsSpeltRightAndNamesOneGame) {
    const auto& table = stringTable();
    // The search is case-sensitive and matches inside words. "Congratulation " ends in a space so
    // that the correct "Congratulations" does not match it.
    const char* misspelt[] = {"Lost Your", "omplted", "Somethig", "Loged", "Tavlo", "Rizova", "Devir", "Chips",
                              "Judgement skills", "Congratulation ", "You Will", "Sucess", "Geting"};
    for (const auto& row : table)
        for (const char* bad : misspelt)
            EXPECT_EQ(row.Values.at("English").find(bad), std::string::npos) << row.Key << ": " << row.Values.at("English");

    // The texts as code writes them are the keys of the corrected copy.
    const struct {
        // The exact key, including its misspellings and spaces; "Tavlo  " ends in two spaces.
        // Tidying a key here or in the table breaks the match.
        const char* written;
        const char* read;
    } copy[] = {
        {"Facebook Loged Out", "Logged out of Facebook"},
        {"Sorry ! Somethig Went Wrong", "Sorry, something went wrong"},
        {"Sorry !! Facebook Login Failed", "Sorry, the Facebook login failed"},
        {"Did you complted today's Quest ? Complete them now!", "Have you completed today's quests? Complete them now!"},
        {"Play Rizova Devir Now", "Play Rummy now"},
        {"Tavlo  ", "Rummy"},
        {"No Video Available...", "No video available"},
        {"Congratulation You've Got Free 500 Coins", "Congratulations! You got 500 free coins"},
    };
    for (const auto& c : copy) EXPECT_EQ(LocalizationManager::Lookup(table, c.written, "English"), c.read) << c.written;

    // One product name: the menu title names the game the window does.
    EXPECT_EQ(LocalizationManager::Lookup(table, "menu_title", "English"), "Rummy");
    // (The rules pages name the card game itself, Indian Rummy.)
    for (const auto& row : table)
        if (row.Key.rfind("howto_", 0) != 0) {
            // Reached only for keys that do not start with "howto_": rfind with position 0 can
            // match only at the very beginning of the key.
            EXPECT_EQ(row.Values.at("English").find("Indian Rummy"), std::string::npos)
                << row.Key << ": " << row.Values.at("English");
        }
}

// GetOr tries the saved language's column, then the English column, then returns its second
// argument. Plain Get would give "No string Found" in the last two situations.
TEST_F(LocalizationTest, GetOrReadsTheEnglishColumnBeforeTheTextWrittenInCode) {
    manager->dataDictionary.push_back(
        {"Loged In", {{"English", "Logged in"}, {"Hindi", "लॉग इन हो गए"}, {"Gujarati", "લૉગ ઇન થયા"}}});
    const struct {
        const char* language;
        const char* key;
        const char* expected;
    } cases[] = {
        {"English", "Loged In", "Logged in"},
        {"", "Loged In", "Logged in"},         // no language chosen yet: English
        {"French", "Loged In", "Logged in"},   // not one of the three: English
        {"Hindi", "Loged In", "लॉग इन हो गए"},
        {"Gujarati", "Loged In", "લૉગ ઇન થયા"},
        {"English", "No Such Row", "No Such Row"},  // no row: the text as written
        {"Hindi", "No Such Row", "No Such Row"},
    };
    for (const auto& c : cases) {
        UserPrefs::Language(c.language);
        // The same text is passed as key and as fallback, so a text without a row comes back
        // exactly as written.
        EXPECT_EQ(LocalizationManager::GetOr(c.key, c.key), c.expected) << c.language << " " << c.key;
    }
}

}  // namespace
