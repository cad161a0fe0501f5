/*
 * Runs the achievement board and the daily quest board on real menu objects and compares what the
 * rows show with what the preferences hold. A test usually writes preferences, builds the panels,
 * lets a frame pass and then reads rows and records. Progress is kept under each entry's nameId as
 * a small JSON text, while the quest board also keeps the day, the drawn list and the round counts
 * it last saw. These preferences are what survives restart(), which drops the engine's objects and
 * the menu's statics. Rows are replaced when a counter moves, so a row must be looked up again
 * afterwards.
 */
#include <climits>
#include <set>
#include <sstream>

#include "art/TableArt.h"
#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "online/MenuFixture.h"
#include "rewards/AchievemetItem.h"
#include "rewards/DailyQuest.h"
#include "rewards/MenuBehavior.h"
#include "ui/SceneKit.h"

using AchievementSystem::Achievement;
using eng::GameObject;
using eng::Prefs;

namespace {

// Makes a catalogue entry. nameId is also the preference key of its progress record, reward is in
// coins and condition is the count to reach.
Achievement entry(int id, const std::string& nameId, int reward, int condition) {
    Achievement a;
    a.id = id;
    a.nameId = nameId;
    a.name = "ach_" + nameId;
    a.description = "ach_desc_rounds";
    a.reward = reward;
    a.condition = condition;
    return a;
}

// Five entries for the three places of a day, so the draw has a choice. Ids match positions, which
// lets tests use a number from the stored QuestList as an index into a fresh copy of this list.
std::vector<Achievement> dailyList() {
    return {entry(0, "DailyVideo", 500, 2), entry(1, "DailyPlay", 300, 3), entry(2, "DailyWin", 400, 1),
            entry(3, "DailyMarathon", 1000, 8), entry(4, "DailyExtra", 100, 30)};
}

class AchievementPanelTest : public menutest::MenuFixture {
protected:
    // Fixes what the checks depend on: a balance of 10000 coins, English captions and the day of
    // the month. The day is read through this fixture, so a test changes the date by assigning
    // day.
    void SetUp() override {
        MenuFixture::SetUp();
        Wallet::set(10000, Wallet::Reason::Set);
        UserPrefs::Language("English");
        day = 5;
        DailyQuest::dayOfMonth = [this] { return day; };
    }

    // The menu's controller (for the coin burst) and the panels, built as in a scene.
    void build(bool withQuests = false) {
        // Stays open until build() returns, so it also spans the wiring after each addComponent:
        // rowPrefab, Content and achivement are set while the batch is still alive.
        eng::LifecycleBatch batch;
        GameObject* root = GameObject::create("Canvas");
        menu = root->addComponent<MenuBehavior>();
        GameObject* burst = GameObject::create("CoinExplosion", root);
        burst->addComponent<eng::ParticleBurst>();
        // Starts inactive, so a test can tell from activeSelf() that a claim set it off.
        burst->setActive(false);
        menu->CoinExplosion = burst;

        GameObject* board = GameObject::create("AchievementsPanel", root);
        panel = board->addComponent<AchievementInterface>();
        panel->AchievementBoard = board;
        panel->rowPrefab = AchievemetItem::makeRowTemplate(art::trophyIcon());
        panel->Content = GameObject::create("Content", board);
        panel->achivement = {entry(0, "welcome", 500, 1), entry(1, "won250", 25000, 250),
                             entry(2, "Bagman", 2500, 5)};
        // The quest board gets a Content of its own, so the rows of the two boards can be counted
        // apart.
        if (withQuests) {
            GameObject* qb = GameObject::create("DailyQuestsPanel", root);
            quests = qb->addComponent<DailyQuest>();
            quests->AchievementBoard = qb;
            quests->rowPrefab = AchievemetItem::makeRowTemplate(art::coinIcon());
            quests->Content = GameObject::create("Content", qb);
            // Taken from the fixture's member, so a test that wants another catalogue must change
            // questCatalogue before build() or restart().
            quests->achivement = questCatalogue;
        }
    }
    // Plays the program being started again with the preferences kept. The day hook is installed
    // anew after the statics are reset and before the panels are built. A frame is included, so
    // rows can be read right after it; the old menu, panel and quests pointers are replaced by
    // build().
    void restart(bool withQuests = false) {
        eng::Engine::reset();
        menutest::resetMenuStatics();
        DailyQuest::dayOfMonth = [this] { return day; };
        build(withQuests);
        frames(1);
    }

    // Finds the row by its entry's nameId, or gives nullptr. The pointer is good only until the
    // rows are built again.
    AchievemetItem* row(AchievementInterface* p, const std::string& nameId) {
        for (const auto& c : p->Content->children())
            if (auto* item = c->getComponent<AchievemetItem>(); item && item->nameId == nameId) return item;
        return nullptr;
    }
    int rowCount(AchievementInterface* p) { return p->Content->childCount(); }
    static std::string claimCaption(AchievemetItem* r) { return kit::textOf(&r->claim->go())->text; }
    // Both conditions count: the button must be switched on in an active object, and it must
    // accept presses.
    static bool claimable(AchievemetItem* r) { return r->claim->isActiveAndEnabled() && r->claim->interactable; }
    // The raw stored text, so comparing it also fixes the order of the fields and that numbers and
    // flags are written as strings.
    static std::string record(const std::string& id) { return Prefs::getString(id); }

    int day = 5;
    std::vector<Achievement> questCatalogue = dailyList();
    MenuBehavior* menu = nullptr;
    AchievementInterface* panel = nullptr;
    DailyQuest* quests = nullptr;
};

// With no record stored, setting up a row writes one with zero progress, and Increment then has a
// record to raise.
TEST_F(AchievementPanelTest, RowsAreBuiltAndFirstSetUpWritesAZeroRecord) {
    build();
    frames(1);
    ASSERT_EQ(rowCount(panel), 3);
    AchievemetItem* w = row(panel, "welcome");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(record("welcome"), R"({"progress":"0","isClaimed":"False"})");
    EXPECT_EQ(w->condition->text, "0/1");
    EXPECT_EQ(w->rewardText->text, "500");
    EXPECT_FALSE(claimable(w));
    // Only now does the counter count.
    AchievementInterface::Increment("welcome");
    frames(1);
    EXPECT_EQ(rowCount(panel), 3);  // the old rows are gone, the new ones in their place
    // The earlier pointer belongs to a row that has been replaced.
    w = row(panel, "welcome");
    EXPECT_EQ(w->condition->text, "1/1");
    EXPECT_TRUE(claimable(w));
}

// A stored 7 for a target of 5 is cut to 5 both in the row's text and in the record itself.
TEST_F(AchievementPanelTest, CountAboveTheTargetIsClampedAndClaimable) {
    Prefs::setString("Bagman", R"({"progress":"7","isClaimed":"False"})");
    build();
    frames(1);
    AchievemetItem* r = row(panel, "Bagman");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->condition->text, "5/5");
    EXPECT_EQ(record("Bagman"), R"({"progress":"5","isClaimed":"False"})");
    EXPECT_TRUE(r->isDone);
    EXPECT_TRUE(claimable(r));
    // The other rows are below their targets.
    EXPECT_FALSE(claimable(row(panel, "won250")));
}

TEST_F(AchievementPanelTest, ClaimPaysOnceAndStaysClaimedAfterRebuild) {
    Prefs::setString("Bagman", R"({"progress":"5","isClaimed":"False"})");
    build();
    frames(1);
    AchievemetItem* r = row(panel, "Bagman");
    ASSERT_TRUE(r->claim->press());
    // 10000 at the start plus the reward of 2500.
    EXPECT_EQ(UserPrefs::Coins(), 12500);
    EXPECT_EQ(claimCaption(r), "Claimed");
    EXPECT_FALSE(r->claim->enabled());
    EXPECT_FALSE(r->claim->press());
    // This call does not pass through the disabled button, so claimAchivement() has to refuse a
    // second payment on its own.
    r->claimAchivement();  // even straight from code
    EXPECT_EQ(UserPrefs::Coins(), 12500);
    EXPECT_EQ(record("Bagman"), R"({"progress":"5","isClaimed":"True"})");
    EXPECT_TRUE(menu->CoinExplosion->activeSelf());

    // Later wins keep counting; the rebuilt row stays claimed.
    AchievementInterface::Increment("Bagman");
    // The increment has the rows rebuilt, so the claimed state now has to come from the record
    // rather than from the old button.
    frames(1);
    r = row(panel, "Bagman");
    EXPECT_EQ(claimCaption(r), "Claimed");
    EXPECT_FALSE(claimable(r));
    EXPECT_FALSE(r->claim->press());
    restart();
    r = row(panel, "Bagman");
    EXPECT_EQ(claimCaption(r), "Claimed");
    EXPECT_FALSE(r->claim->press());
    EXPECT_EQ(UserPrefs::Coins(), 12500);
}

TEST_F(AchievementPanelTest, TheClaimButtonLooksPressableOnlyWhileTheRewardWaits) {
    // What the player sees of a claim button: pressable or not (the renderer
    // dims what is not), its fill, its caption and the caption's colour.
    auto look = [](AchievemetItem* r) {
        // The whole appearance goes into one text, so two buttons can be compared at once and a
        // failure prints what they looked like.
        eng::Button* b = r->claim.get();
        const eng::Color fill = b->go().getComponent<eng::Image>()->color;
        const eng::Text* caption = kit::textOf(&b->go());
        std::ostringstream o;
        o << (b->interactable ? "pressable " : "dimmed ") << fill.r << "," << fill.g << "," << fill.b << " "
          << caption->text << " " << caption->color.r << "," << caption->color.g;
        return o.str();
    };
    Prefs::setString("Bagman", R"({"progress":"5","isClaimed":"False"})");
    build();
    frames(1);
    AchievemetItem* done = row(panel, "Bagman");
    AchievemetItem* notYet = row(panel, "won250");
    const std::string waiting = look(done), early = look(notYet);
    // rfind with position 0 matches at the very start only, so this asks whether the text begins
    // with the word.
    EXPECT_EQ(waiting.rfind("pressable ", 0), 0u) << waiting;
    EXPECT_EQ(early.rfind("dimmed ", 0), 0u) << early;
    // The first word is cut off on both sides. It differs anyway, and leaving it in would hide a
    // fill, caption and colour that are all the same.
    EXPECT_NE(waiting.substr(waiting.find(' ')), early.substr(early.find(' '))) << "not earned looks other than claimable";

    ASSERT_TRUE(done->claim->press());
    const std::string justClaimed = look(done);
    EXPECT_EQ(justClaimed.rfind("dimmed ", 0), 0u) << justClaimed;
    // At once as it will look when the panel is built again.
    AchievementInterface::Increment("welcome");
    frames(1);
    EXPECT_EQ(look(row(panel, "Bagman")), justClaimed);
}

TEST_F(AchievementPanelTest, MalformedRecordIsLeftAsItIs) {
    Prefs::setString("won250", "{progress:12");
    // Capturing starts before build(), since the message naming the broken record comes while the
    // rows are set up.
    eng::LogCapture log;
    build();
    frames(1);
    EXPECT_TRUE(log.contains("won250"));
    // The broken text is not overwritten with a zero record, unlike an absent one. The row shows
    // 0/250 and cannot be claimed.
    EXPECT_EQ(record("won250"), "{progress:12");
    AchievemetItem* r = row(panel, "won250");
    EXPECT_EQ(r->condition->text, "0/250");
    EXPECT_FALSE(claimable(r));
}

TEST_F(AchievementPanelTest, OnCloseTogglesThePanel) {
    build();
    frames(1);
    // The component sits on the board that it hides, so the second call has to work while its own
    // object is inactive.
    panel->OnClose();
    EXPECT_FALSE(panel->AchievementBoard->activeSelf());
    panel->OnClose();
    EXPECT_TRUE(panel->AchievementBoard->activeSelf());
}

TEST_F(AchievementPanelTest, DayCheckComparesOnlyTheDayOfTheMonth) {
    struct Case {
        int stored, today;
        bool newDay;
    };
    // Day 5 of one month and day 5 of the next look the same.
    const Case cases[] = {{0, 5, true}, {5, 5, false}, {4, 5, true}, {31, 1, true}, {5, 6, true}};
    build(true);
    for (const auto& c : cases) {
        Prefs::setInt("LastDayQuest", c.stored);
        day = c.today;
        // CheckDate() also stores today's day, as the next check shows, so the stored day is set
        // afresh for each case.
        EXPECT_EQ(quests->CheckDate(), c.newDay) << c.stored << " -> " << c.today;
        EXPECT_EQ(Prefs::getInt("LastDayQuest"), c.today);
    }
}

TEST_F(AchievementPanelTest, NewDayDrawsThreeDistinctQuestsAndResetsTheChest) {
    // A fixed seed makes the draw the same on every run.
    eng::Random::seed(7);
    Prefs::setInt("lastTimerCollect", 4);
    build(true);
    frames(1);
    EXPECT_TRUE(quests->isNewDay);
    ASSERT_EQ(quests->TodayQuest.size(), 3u);
    // The drawn quests are stored as catalogue positions with commas between them, in the order of
    // TodayQuest.
    const std::string list = Prefs::getString("QuestList");
    std::set<int> seen;
    std::stringstream in(list);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(in, part, ',')) parts.push_back(part);
    ASSERT_EQ(parts.size(), 3u) << list;
    for (size_t i = 0; i < 3; ++i) {
        const int index = std::stoi(parts[i]);
        EXPECT_EQ(std::to_string(index), parts[i]);  // no blanks
        seen.insert(index);
        EXPECT_EQ(quests->TodayQuest[i].nameId, dailyList()[static_cast<size_t>(index)].nameId);
    }
    // A set drops duplicates, so three elements mean three different quests.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(Prefs::getInt("lastTimerCollect"), 0);
    EXPECT_EQ(rowCount(quests), 3);
    EXPECT_EQ(rowCount(panel), 3);  // the two panels keep their own rows

    // The same day again shows the same three, and the chest keeps its step.
    Prefs::setInt("lastTimerCollect", 2);
    // The day is still 5 and was stored by the first start, so this start is not a new day and
    // must read the stored list instead of drawing.
    restart(true);
    EXPECT_FALSE(quests->isNewDay);
    EXPECT_EQ(Prefs::getString("QuestList"), list);
    ASSERT_EQ(quests->TodayQuest.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(quests->TodayQuest[i].nameId, dailyList()[static_cast<size_t>(std::stoi(parts[i]))].nameId);
    EXPECT_EQ(Prefs::getInt("lastTimerCollect"), 2);
}

// Ten comes off each daily counter, but never below zero, and the claimed mark is cleared: 25
// becomes 15, while 3 becomes 0.
TEST_F(AchievementPanelTest, DailyResetCutsEveryDailyCounterByTen) {
    struct Case {
        const char* id;
        const char* before;
        const char* after;
    };
    // DailyExtra has a target of 30, so 40 cut to 30 still meets it, now unclaimed. DailyMarathon
    // goes from 11 to 1.
    const Case cases[] = {
        {"DailyVideo", R"({"progress":"3","isClaimed":"True"})", R"({"progress":"0","isClaimed":"False"})"},
        {"DailyPlay", R"({"progress":"25","isClaimed":"False"})", R"({"progress":"15","isClaimed":"False"})"},
        {"DailyWin", R"({"progress":"10","isClaimed":"True"})", R"({"progress":"0","isClaimed":"False"})"},
        {"DailyMarathon", R"({"progress":"11","isClaimed":"True"})", R"({"progress":"1","isClaimed":"False"})"},
        {"DailyExtra", R"({"progress":"40","isClaimed":"True"})", R"({"progress":"30","isClaimed":"False"})"},
    };
    for (const auto& c : cases) Prefs::setString(c.id, c.before);
    Prefs::setString("won250", R"({"progress":"3","isClaimed":"True"})");
    build(true);
    quests->ResetDailyQuest();  // every daily entry, drawn or not
    for (const auto& c : cases) EXPECT_EQ(record(c.id), c.after) << c.id;
    EXPECT_EQ(record("won250"), R"({"progress":"3","isClaimed":"True"})");  // achievements are not daily
}

TEST_F(AchievementPanelTest, MalformedQuestListDrawsAgain) {
    // Nothing at all, too few parts, no numbers, an empty part, a position beyond the five
    // entries, and a blank inside the list.
    for (const char* bad : {"", "1,2", "a,b,c", "1,,2", "0,1,99", "1, 2,3"}) {
        SCOPED_TRACE(bad);
        // The stored day is today's, so a new day cannot be the cause of the draw; only the
        // unusable list can.
        Prefs::setInt("LastDayQuest", day);
        Prefs::setString("QuestList", bad);
        restart(true);
        EXPECT_FALSE(quests->isNewDay);
        EXPECT_EQ(quests->TodayQuest.size(), 3u);
        EXPECT_NE(Prefs::getString("QuestList"), bad);
    }
}

TEST_F(AchievementPanelTest, FinishedRoundsAdvanceTheRoundQuests) {
    // A catalogue of exactly three: all of them are drawn.
    questCatalogue = {entry(0, "DailyPlay", 300, 3), entry(1, "DailyWin", 400, 1), entry(2, "DailyMarathon", 1000, 8)};
    UserPrefs::GamesPlayed(4);
    UserPrefs::GamesWon(1);
    build(true);
    frames(1);
    // The first look only notes the counts.
    EXPECT_EQ(record("DailyPlay"), R"({"progress":"0","isClaimed":"False"})");
    // Two more games and one more win than at the first look: 6 - 4 = 2 for DailyPlay and
    // DailyMarathon, 2 - 1 = 1 for DailyWin.
    UserPrefs::GamesPlayed(6);
    UserPrefs::GamesWon(2);
    restart(true);
    EXPECT_EQ(record("DailyPlay"), R"({"progress":"2","isClaimed":"False"})");
    EXPECT_EQ(record("DailyMarathon"), R"({"progress":"2","isClaimed":"False"})");
    EXPECT_EQ(record("DailyWin"), R"({"progress":"1","isClaimed":"False"})");
    frames(1);
    EXPECT_TRUE(claimable(row(quests, "DailyWin")));
    EXPECT_EQ(row(quests, "DailyPlay")->condition->text, "2/3");
    EXPECT_EQ(rowCount(quests), 3);

    // Hand-edited counts at the ends of the range: counted as far as they go, no wrap.
    Prefs::setInt("DailyQuestGamesSeen", INT_MIN);
    Prefs::setInt("DailyQuestWinsSeen", INT_MAX);
    UserPrefs::GamesPlayed(INT_MAX);
    UserPrefs::GamesWon(0);
    restart(true);
    EXPECT_EQ(record("DailyMarathon"), R"({"progress":"8","isClaimed":"False"})");  // up to its target
    EXPECT_EQ(record("DailyWin"), R"({"progress":"1","isClaimed":"False"})");
    // The count last seen moves up to the present one, so the same games are not counted again at
    // the next start.
    EXPECT_EQ(Prefs::getInt("DailyQuestGamesSeen"), INT_MAX);
}

}  // namespace
