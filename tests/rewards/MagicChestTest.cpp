// The magic chest: the step ladder, the countdown in real seconds and how it
// carries across menus, collecting once, and the new-day reset.
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "online/MenuFixture.h"
#include "rewards/DailyQuest.h"
#include "rewards/MagicChest.h"
#include "ui/SceneKit.h"

using eng::GameObject;
using eng::Prefs;

namespace {

class MagicChestTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        MagicChest::elapsedTime = 0;
        Wallet::set(0, Wallet::Reason::Set);
    }
    void TearDown() override {
        MagicChest::elapsedTime = 0;
        MenuFixture::TearDown();
    }
    // A menu with the chest, its window and its six steps, as the scene builds it.
    void openMenu() {
        eng::LifecycleBatch batch;
        menu = GameObject::create("Menu");
        chest = menu->addComponent<MagicChest>();
        GameObject* panel = GameObject::create("Panel", menu);
        chest->Panel = panel;
        chest->infoText = kit::label(panel, "Info", "", {}, {})->getComponent<eng::Text>();
        GameObject* timer = GameObject::create("TimerButon", panel);
        kit::label(timer, "text", "", {}, {});
        chest->TimerButon = timer;
        GameObject* collect = GameObject::create("CollectButton", panel);
        kit::label(collect, "text", "", {}, {});
        chest->collectButton = collect;
        chest->collectWindowButton = GameObject::create("CollectWindow", panel);
        chest->closeWindowButton = GameObject::create("Close", panel);
        for (int i = 0; i < 6; ++i) {
            GameObject* step = GameObject::create("Step" + std::to_string(i), panel);
            step->addComponent<eng::Image>();
            kit::label(GameObject::create("Timer", step), "text", "", {}, {});
            kit::label(GameObject::create("Coins", step), "text", "", {}, {});
            chest->rewardsGameObj.push_back(step->ref());
        }
        chest->menuTimerText = kit::label(menu, "MenuTimer", "", {}, {})->getComponent<eng::Text>();
    }
    void closeMenu() {
        GameObject::destroy(menu);
        frames(1);
    }
    // Real seconds on the menu, one frame per second.
    static void wait(int seconds) { eng::Engine::runSeconds(seconds, 1.0); }
    std::string stepLabel(int i, const char* which) const {
        return kit::textOf(chest->rewardsGameObj[static_cast<size_t>(i)]->findChild(which))->text;
    }
    std::string timerLabel() const { return kit::textOf(chest->TimerButon->findChild("text"))->text; }

    GameObject* menu = nullptr;
    MagicChest* chest = nullptr;
};

TEST_F(MagicChestTest, AFreshInstallCountsDownOneMinuteThenPaysFifty) {
    openMenu();
    frames(1);
    EXPECT_FALSE(chest->Panel->activeSelf());
    EXPECT_EQ(stepLabel(1, "Timer"), "2:00");
    EXPECT_EQ(stepLabel(5, "Coins"), "800");
    EXPECT_EQ(timerLabel(), "00:59");  // at once when the menu starts
    EXPECT_EQ(stepLabel(0, "Timer"), "00:59");
    EXPECT_EQ(chest->menuTimerText->text, "00:59");
    wait(59);
    EXPECT_EQ(timerLabel(), "00:00");
    EXPECT_FALSE(chest->canCollect);
    wait(1);
    EXPECT_TRUE(chest->canCollect);  // full after 60 ticks
    EXPECT_FALSE(chest->TimerButon->activeSelf());
    EXPECT_TRUE(chest->collectButton->activeSelf());
    EXPECT_TRUE(chest->closeWindowButton->activeSelf()) << "a full chest's window can still be closed";
    EXPECT_EQ(kit::textOf(chest->collectButton->findChild("text"))->text, "50");
    // Closed and opened again, the reward still waits.
    chest->Panel->setActive(true);
    chest->Panel->setActive(false);
    wait(5);
    chest->Panel->setActive(true);
    EXPECT_TRUE(chest->canCollect);
    EXPECT_TRUE(chest->collectButton->activeSelf());

    chest->OnCollectTreaure();
    chest->OnCollectTreaure();  // a second press pays nothing
    EXPECT_EQ(UserPrefs::Coins(), 50);
    EXPECT_EQ(Prefs::getInt("lastTimerCollect"), 1);
    EXPECT_TRUE(chest->TimerButon->activeSelf());  // the next countdown starts at once
    EXPECT_EQ(timerLabel(), "01:59");
    EXPECT_EQ(chest->rewardsGameObj[1]->getComponent<eng::Image>()->color, chest->currentColor);
    EXPECT_EQ(chest->rewardsGameObj[0]->getComponent<eng::Image>()->color, eng::Color::white());
}

TEST_F(MagicChestTest, TheLadderPaysItsStepsAfterTheirMinutesAndRepeatsTheLast) {
    openMenu();
    frames(1);
    const int minutes[] = {1, 2, 3, 5, 10, 20, 20};
    const int coins[] = {50, 100, 150, 200, 400, 800, 800};
    int64_t total = 0;
    for (int k = 0; k < 7; ++k) {
        wait(minutes[k] * 60 - 2);
        ASSERT_FALSE(chest->canCollect) << "step " << k;
        wait(2);
        ASSERT_TRUE(chest->canCollect) << "step " << k;
        chest->OnCollectTreaure();
        total += coins[k];
        EXPECT_EQ(UserPrefs::Coins(), total) << "step " << k;
    }
    EXPECT_EQ(chest->lastCollectTime, 5);
    EXPECT_EQ(Prefs::getInt("lastTimerCollect"), 5);
    EXPECT_EQ(MagicChest::formatRemaining(125), "02:05");
    EXPECT_EQ(MagicChest::formatRemaining(0), "00:00");
}

TEST_F(MagicChestTest, TheCountdownCarriesAcrossMenusAndTableTimeDoesNotCount) {
    openMenu();
    frames(1);
    wait(30);
    const std::string left = timerLabel();
    closeMenu();
    wait(300);  // at the table
    openMenu();
    frames(1);
    // One more tick at the new menu's start.
    EXPECT_EQ(timerLabel(), "00:28");
    EXPECT_EQ(left, "00:29");
    // A new run starts the stored step again from its full length.
    closeMenu();
    MagicChest::elapsedTime = 0;
    Prefs::setInt("lastTimerCollect", 3);
    openMenu();
    frames(1);
    EXPECT_EQ(timerLabel(), "04:59");
}

TEST_F(MagicChestTest, ANewDaySendsTheChestBackToTheFirstStepAtOnce) {
    Prefs::setInt("lastTimerCollect", 4);
    Prefs::setInt("LastDayQuest", 3);
    MagicChest::elapsedTime = 200;
    openMenu();
    {
        // The daily quests on the same menu start on another day of the month.
        eng::LifecycleBatch batch;
        auto* quests = GameObject::create("Quests", menu)->addComponent<DailyQuest>();
        quests->achivement = {{}, {}, {}};
        DailyQuest::dayOfMonth = [] { return 4; };
    }
    frames(1);
    EXPECT_EQ(Prefs::getInt("lastTimerCollect"), 0);
    EXPECT_EQ(chest->lastCollectTime, 0);
    EXPECT_EQ(timerLabel(), "00:59");
    wait(60);
    chest->OnCollectTreaure();
    EXPECT_EQ(UserPrefs::Coins(), 50);

    // A corrupt stored step starts the ladder again instead of reading past it.
    closeMenu();
    Prefs::setInt("lastTimerCollect", 9);
    MagicChest::elapsedTime = 0;
    openMenu();
    frames(1);
    EXPECT_EQ(chest->lastCollectTime, 0);
}

}  // namespace
