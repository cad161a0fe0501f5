// The compiled catalogs: the reader, the plural rule, the language registry
// read from the installed catalogs, and coin amounts in each language.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "engine/Files.h"
#include "engine/Ui.h"
#include "lang/Catalog.h"
#include "lang/Languages.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "lang/StringTable.h"
#include "shell/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Builds message catalogs in memory or in a scratch folder, reads them back, and checks what the
// game makes of them. A plural rule is parsed from text and asked for a form number, a catalog
// uses such a rule to pick among its texts, and the language registry offers catalogs from a
// folder as languages. Labels and coin amounts then take their words from the language saved in
// UserPrefs. The folder, string table and settings are shared state, so a test that changes the
// folder or a setting reloads before it looks anything up.
TEST(PluralRuleTest, EvaluatesTheExpressionsCatalogsUse) {
    const struct {
        const char* forms;
        std::vector<std::pair<uint64_t, int>> cases;  // n -> form
    } rules[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
        {"nplurals=2; plural=n>1;", {{0, 0}, {1, 0}, {2, 1}}},
        {"nplurals=1; plural=0;", {{0, 0}, {7, 0}}},
        // Russian: one, few, many.
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         {{1, 0}, {21, 0}, {11, 2}, {2, 1}, {24, 1}, {12, 2}, {5, 2}, {0, 2}, {111, 2}, {122, 1}}},
        // Arabic: six forms.
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}, {103, 3}}},
        // Precedence: * before +, relations before ==, && before ||, ! and unary -.
        {"nplurals=8; plural=1 + 2 * 3 == 7 ? n - 1 * 2 : 0;", {{2, 0}, {5, 3}}},
        {"nplurals=2; plural=n == 1 || n == 2 && 0;", {{1, 1}, {2, 0}}},
        {"nplurals=2; plural=!(n < 5) ;", {{4, 0}, {5, 1}}},
        {"nplurals=2; plural=-n + n + (n >= 3) ;", {{2, 0}, {3, 1}}},
        // Division and remainder by zero give 0; a form past nplurals is form 0.
        {"nplurals=3; plural=n / 0 + n % 0 + 2;", {{9, 2}}},
        {"nplurals=2; plural=n;", {{0, 0}, {1, 1}, {5, 0}}},
    };
    // Two cases worked through: 111 ends in 1, but 111%100 is 11, so the Russian rule passes over
    // form 0 and ends at form 2. In "n == 1 || n == 2 && 0" the && binds first, so n=1 still gives
    // 1; grouped from the left it would give 0.
    for (const auto& r : rules) {
        std::string why;
        const auto rule = PluralRule::parse(r.forms, &why);
        ASSERT_TRUE(rule) << r.forms << ": " << why;
        for (const auto& [n, form] : r.cases) EXPECT_EQ(rule->form(n), form) << r.forms << " n=" << n;
    }
}

// The inputs lack one half of the rule, break its syntax, use a name or operator it does not know,
// hold a 23-digit number that no 64-bit integer can take, or nest very deeply. Each must come back
// as a refusal with a reason, not as a crash.
TEST(PluralRuleTest, RefusesWhatIsNotARule) {
    std::string deep = "nplurals=2; plural=";
    for (int i = 0; i < 200; ++i) deep += "(";
    deep += "n";
    for (int i = 0; i < 200; ++i) deep += ")";
    // An even run of 100000 '!' before n is well formed as an expression, so its sheer depth is
    // what has to be refused. A parser that recursed once per '!' without a limit could run out of
    // stack here.
    std::string deepNot = "nplurals=2; plural=" + std::string(100000, '!') + "n;";
    for (const std::string& bad :
         {std::string("nplurals=2;"), std::string("plural=n;"), std::string("nplurals=x; plural=n;"),
          std::string("nplurals=0; plural=0;"), std::string("nplurals=2; plural=n +;"),
          std::string("nplurals=2; plural=(n;"), std::string("nplurals=2; plural=n ? 1;"),
          std::string("nplurals=2; plural=m;"), std::string("nplurals=2; plural=n = 1;"),
          std::string("nplurals=2; plural=n | 1;"), std::string("nplurals=2; plural=99999999999999999999999;"), deep,
          deepNot}) {
        std::string why;
        // The text is cut to 60 characters so that a failure on the longest input does not print
        // 100000 of them.
        EXPECT_FALSE(PluralRule::parse(bad, &why)) << bad.substr(0, 60);
        EXPECT_FALSE(why.empty()) << bad.substr(0, 60);
    }
}

std::string sampleCatalog() {
    // The s suffix keeps the zero bytes inside the literals; without it each would end at its
    // first zero. Zeros part the singular id from the plural id, and one plural form from the
    // next. The entry with the empty id is the header, which carries the plural rule.
    return Catalog::write({{"", "Language: xx\nPlural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\n"
                                "X-Rummy-Name: Sample\n"},
                           {"play", "Spiel"},
                           {"empty", ""},
                           {"coins\0coins_plural"s, "eine Münze\0zwei Münzen\0Münzen"s}});
}

TEST(CatalogTest, ReadsMessagesPluralsAndTheHeader) {
    std::string why;
    const auto c = Catalog::parse(sampleCatalog(), &why);
    ASSERT_TRUE(c) << why;
    ASSERT_NE(c->find("play"), nullptr);
    EXPECT_EQ(*c->find("play"), "Spiel");
    EXPECT_EQ(c->find("empty"), nullptr);  // untranslated
    EXPECT_EQ(c->find("missing"), nullptr);
    // The header's rule picks the text: n=1 gives form 0, n=2 gives form 1, and 7 falls through to
    // form 2. The lookup key is the singular id alone, the part before the zero byte.
    EXPECT_EQ(*c->findPlural("coins", 1), "eine Münze");
    EXPECT_EQ(*c->findPlural("coins", 2), "zwei Münzen");
    EXPECT_EQ(*c->findPlural("coins", 7), "Münzen");
    EXPECT_EQ(c->header("X-Rummy-Name"), "Sample");
    EXPECT_EQ(c->header("Language"), "xx");
    EXPECT_EQ(c->header("Nothing"), "");
    // The ids come back sorted, not in the order written. An id with an empty translation is still
    // listed although find gives null for it, while the header's empty id is left out.
    EXPECT_EQ(c->ids(), (std::vector<std::string>{"coins", "empty", "play"}));

    // The same catalog written big-endian reads the same.
    std::string be = sampleCatalog();
    // Only the 32-bit words are reversed, since text has no byte order: 28 header bytes, then for
    // each of 4 entries two 8-byte pairs of length and offset, which makes 92 bytes. A further
    // entry in sampleCatalog would need a larger factor than 4 here.
    for (size_t at = 0; at + 4 <= 28 + 4 * 16; at += 4) std::swap(be[at], be[at + 3]), std::swap(be[at + 1], be[at + 2]);
    const auto b = Catalog::parse(be, &why);
    ASSERT_TRUE(b) << why;
    EXPECT_EQ(*b->find("play"), "Spiel");
}

TEST(CatalogTest, RefusesDamagedAndHostileFiles) {
    const std::string good = sampleCatalog();
    // Returns a fresh copy of the good catalog with one word replaced, lowest byte first, so the
    // cases do not add up. 0x12345678 is stored as 78 56 34 12.
    auto withWord = [&good](size_t at, uint32_t v) {
        std::string s = good;
        for (size_t i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    // Offsets follow the .mo layout: magic at 0, revision at 4, count at 8, the id table's
    // position at 12, and the first id's length and position at 28 and 32. The values near the top
    // of 32 bits catch sums that wrap: a 32-byte table at 0xFFFFFFF0 would seem to end at 16.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the header", good.substr(0, 20)},
        {"cut in the strings", good.substr(0, good.size() - 8)},
        {"bad magic", withWord(0, 0x12345678u)},
        {"future revision", withWord(4, 0x00020000u)},
        {"a count past the end", withWord(8, 0xFFFFFFFFu)},
        {"a table past the end", withWord(12, 0xFFFFFFF0u)},
        {"a string past the end", withWord(28 + 4, 0xFFFFFFF0u)},
        {"a length past the end", withWord(28, 0x7FFFFFFFu)},
        {"a bad plural rule", Catalog::write({{"", "Plural-Forms: nplurals=2; plural=n +;\n"}})},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Catalog::parse(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// ---- the registry over the installed catalogs ----

class LanguagesTest : public shelltest::ShellTest {
protected:
    // The chosen folder and the loaded strings belong to the process, not to the test object, so
    // they would reach the next test. The folder is put back first because the string table is
    // reloaded from the registry's catalogs.
    void TearDown() override {
        Languages::useFolder({});
        reloadStringTable();
        ShellTest::TearDown();
    }
};

TEST_F(LanguagesTest, TheGamesCatalogsAreTheThreeLanguagesInOrder) {
    const auto& all = Languages::all();
    ASSERT_EQ(all.size(), 3u);
    const struct {
        const char* code;
        const char* name;
        const char* native;
        eng::FontFace font;
    } expected[] = {{"en", "English", "English", eng::FontFace::Latin},
                    {"hi", "Hindi", "हिन्दी", eng::FontFace::Devanagari},
                    {"gu", "Gujarati", "ગુજરાતી", eng::FontFace::Gujarati}};
    // The position in the list is also the number languageIndex gives, so a change in catalog
    // order changes those numbers too.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].code, expected[i].code);
        EXPECT_EQ(all[i].name, expected[i].name);
        EXPECT_EQ(all[i].nativeName, expected[i].native);
        EXPECT_EQ(all[i].font, expected[i].font);
        EXPECT_EQ(LocalizationManager::languageIndex(expected[i].name), static_cast<int>(i));
    }
    // The saved names of today's saves are the languages' names.
    EXPECT_EQ(Languages::find("Hindi"), &all[1]);
    EXPECT_EQ(Languages::find("hindi"), nullptr);
    EXPECT_EQ(Languages::find(""), nullptr);
    EXPECT_EQ(Languages::find(Languages::kPseudo), nullptr);  // only with its setting
    // Plurals through the catalog's rule, English where none is translated.
    UserPrefs::Language("Hindi");
    EXPECT_EQ(LocalizationManager::GetPlural("no-such-plural", 3, "{0} things"), "3 things");
}

TEST_F(LanguagesTest, ACountedLabelTakesTheFormOfItsCountInEachLanguage) {
    UserPrefs::Language("English");
    eng::GameObject* g = eng::GameObject::create("Players");
    g->addComponent<eng::Text>();
    LocalizedText* lt = LocalizedText::attachCount(g, "menu_players", 1);
    ASSERT_NE(lt, nullptr);
    const auto text = [g] { return g->getComponent<eng::Text>()->text; };
    EXPECT_EQ(text(), "1 Player");
    lt->count = 4;
    lt->setText();
    EXPECT_EQ(text(), "4 Players");
    // A language passed to setText applies to that call without touching the saved one, which is
    // still English here.
    lt->setText("Gujarati");
    EXPECT_EQ(text(), "4 ખેલાડી");
    UserPrefs::Language("Hindi");
    // After the saved language changes, setFonts alone is enough to bring the text over as well;
    // no setText is needed.
    lt->setFonts();
    EXPECT_EQ(text(), "4 खिलाड़ी");
    // Given a plain key again, the label is no longer counted.
    LocalizedText::attach(g, "menu_play");
    lt->setText();
    EXPECT_EQ(text(), LocalizationManager::Get("menu_play"));
}

// A scratch folder with the game's catalogs and the given extra ones.
fs::path catalogFolder(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& extra) {
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(Languages::folder()))
        if (e.path().extension() == ".mo") fs::copy_file(e.path(), dir / e.path().filename());
    for (const auto& [name, bytes] : extra) std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir;
}

// A copy of the English catalog with every text marked, under another name.
std::string markedEnglish(const std::string& header) {
    const Language* en = Languages::english();
    std::vector<std::pair<std::string, std::string>> entries{{"", header}};
    // The header does not appear among the ids, so the one given by the caller stays the only one.
    // Each id needs an English text, as the result of find is dereferenced.
    for (const std::string& id : en->catalog.ids()) entries.emplace_back(id, "«" + *en->catalog.find(id) + "»");
    return Catalog::write(entries);
}

TEST_F(LanguagesTest, ACatalogDroppedIntoTheFolderIsALanguage) {
    const std::string header =
        "Language: mr\nPlural-Forms: nplurals=2; plural=(n != 1);\nX-Rummy-Name: Marathi\n"
        "X-Rummy-Native-Name: मराठी\nX-Rummy-Script: Devanagari\nX-Rummy-Order: 3\nX-Rummy-Thousand: {0} ह.\n";
    // The argument is built before useFolder runs, so the scratch folder still receives the
    // installed catalogs. Of the four extra files only the Marathi one becomes a language; the
    // damaged one, the one without a name and the README are passed over.
    Languages::useFolder(catalogFolder(dir_ / "lang", {{"mr.mo", markedEnglish(header)},
                                                        {"broken.mo", "not a catalog"},
                                                        {"noname.mo", Catalog::write({{"", "Language: zz\n"}})},
                                                        {"README", "not a catalog either"}}));
    reloadStringTable();
    const auto& all = Languages::all();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3].name, "Marathi");
    EXPECT_EQ(all[3].font, eng::FontFace::Devanagari);
    UserPrefs::Language("Marathi");
    EXPECT_EQ(LocalizationManager::Get("settings_title"), "«Settings»");
    EXPECT_EQ(LocalizationManager::fontOf("Marathi"), eng::FontFace::Devanagari);
    // 12000 is 12 thousands, put in place of {0} in the header's X-Rummy-Thousand pattern.
    EXPECT_EQ(LocalizationManager::shortCoins(12000), "$ 12 ह.");
    EXPECT_EQ(LocalizationManager::shortCoins(250000), "$ 2.5 L");  // no word of its own: English's
}

TEST_F(LanguagesTest, CoinAmountsAreWrittenForTheLanguage) {
    const struct {
        int64_t amount;
        const char* grouped;
    } grouped[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},         {99999, "99,999"},
                   {140000, "1,40,000"}, {1234567, "12,34,567"}, {10000000, "1,00,00,000"}, {-140000, "-1,40,000"},
                   {INT64_MAX, "92,23,37,20,36,85,47,75,807"}};
    // The last three digits form one group and the rest go in pairs, so 1234567 becomes 12,34,567.
    // The minus sign takes no part in the grouping.
    for (const auto& g : grouped) EXPECT_EQ(LocalizationManager::coins(g.amount), g.grouped) << g.amount;

    const struct {
        const char* language;
        int64_t amount;
        const char* text;
    } short_[] = {
        {"English", 1000, "$ 1000"},      {"English", 10000, "$ 10 K"},        {"English", 150000, "$ 1.5 L"},
        {"English", 25000000, "$ 2.5 Cr"}, {"Hindi", 10000, "$ 10 हज़ार"},     {"Hindi", 150000, "$ 1.5 लाख"},
        {"Gujarati", 25000000, "$ 2.5 કરોડ"}, {"", 10000, "$ 10 K"},
    };
    for (const auto& s : short_) {
        // shortCoins has no language argument and reads the saved one, so it is set before each
        // amount. 150000 is 1.5 times 100000 and 25000000 is 2.5 times 10000000, while 1000 is
        // still written in full. An empty language name gives the English words.
        UserPrefs::Language(s.language);
        EXPECT_EQ(LocalizationManager::shortCoins(s.amount), s.text) << s.language << " " << s.amount;
    }
}

TEST_F(LanguagesTest, ThePseudoLanguageIsOfferedOnlyWithItsSetting) {
    EXPECT_EQ(Languages::find(Languages::kPseudo), nullptr);
    platform::setSetting("pseudo_language", "1");
    // Changing the setting does not alter the list by itself; the registry has to be reloaded to
    // take it in.
    Languages::reload();
    ASSERT_NE(Languages::find(Languages::kPseudo), nullptr);
    // Accented, 40 % longer, placeholders and tags kept.
    const std::string p = Languages::pseudo("Win {0} rounds at <color=red>{1}</color>");
    EXPECT_EQ(p.find("Win"), std::string::npos);
    EXPECT_NE(p.find("{0}"), std::string::npos);
    EXPECT_NE(p.find("<color=red>{1}</color>"), std::string::npos);
    EXPECT_EQ(Languages::pseudo("Play"), "[Þĺáý ~]");
    UserPrefs::Language(Languages::kPseudo);
    reloadStringTable();
    EXPECT_EQ(LocalizationManager::Get("settings_title"), Languages::pseudo("Settings"));
    // The override goes before the reload, otherwise the reload would find the setting again and
    // keep the pseudo language for later tests.
    platform::clearSettingOverrides();
    Languages::reload();
}

}  // namespace
