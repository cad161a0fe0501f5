// Every change of the coin balance in one sitting, read back from the
// wallet's own record: the first launch's coins, a round played to its end,
// a round left through the table's exit, an achievement claimed, a spin of
// the wheel, the chest's first step, a table bought in the shop and a round
// left open when the program stopped. The balance is the start plus their
// sum, and each change carries its reason.
#include <numeric>
#include <string>
#include <vector>

#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "human/AutoPlayer.h"
#include "human/User.h"
#include "core/AchievementInterface.h"
#include "rewards/AchievemetItem.h"
#include "rewards/BuyItemManager.h"
#include "rewards/FortuneWheelManager.h"
#include "rewards/MagicChest.h"
#include "rewards/ThemeManager.h"
#include "scenes/SceneFixture.h"
#include "table/BoardManager.h"
#include "table/RoundLedger.h"
#include "table/ScoreBoard.h"

using eng::GameObject;
using Reason = Wallet::Reason;

namespace {

class WalletRunTest : public scenetest::SceneFixture {
protected:
    // Presses a button, its panel opened first (every hidden parent shown).
    static bool press(GameObject* g) {
        for (GameObject* p = g ? g->parent() : nullptr; p; p = p->parent())
            if (!p->activeSelf()) p->setActive(true);
        auto* b = g ? g->getComponent<eng::Button>() : nullptr;
        return b && b->press();
    }
    // Through the table's settings: Exit, then Yes.
    static void leaveTable() {
        GameObject* gs = inMenu("GameSettings");
        ASSERT_NE(gs, nullptr);
        for (const char* name : {"SettingsButton", "ExitButton", "YesButton"}) {
            GameObject* b = gs->findChild(name);
            if (!b) b = inMenu("ExitPanel") ? inMenu("ExitPanel")->findChild(name) : nullptr;
            ASSERT_TRUE(press(b)) << name;
            frames(10);
        }
        ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("MainMenu"); }, 5));
        frames(2);
    }
};

TEST_F(WalletRunTest, EveryChangeOfTheBalanceIsInTheWalletsRecordWithItsReason) {
    eng::Random::seed(20240611);
    UserPrefs::Language("English");
    eng::SceneManager::loadSceneNow("MainMenu");
    frames(2);
    ASSERT_EQ(UserPrefs::Coins(), 10000);

    // A round of two at stake 10, played to the score board; then the next
    // round, left at once through the exit, which costs the hand's points.
    ASSERT_TRUE(press(inMenu("Table2")->findChild("Play")));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("Game"); }, 5));
    AutoPlayer player;
    bool shown = false;
    for (int i = 0; i < 15 * 60 * 30 && !shown; ++i) {
        eng::Engine::frame(eng::Engine::kDefaultStep);
        player.step();
        shown = ScoreBoard::instance && ScoreBoard::instance->scoreBoard->activeInHierarchy();
    }
    ASSERT_TRUE(shown);
    frames(10);
    ASSERT_TRUE(press(ScoreBoard::instance->nextRound.get()));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("Game") && User::instance && User::instance->points > 0; }, 20));
    leaveTable();

    // An achievement at its target, claimed on its row.
    AchievementInterface* panel = AchievementInterface::instance;
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->achivement.empty());
    const auto& entry = panel->achivement.front();
    AchievementInterface::writeRecord(entry.nameId, entry.condition, false);
    if (!panel->AchievementBoard->activeSelf()) panel->OnClose();  // shows the panel
    panel->SetUpAchivement();
    frames(1);
    AchievemetItem* row = nullptr;
    for (const auto& ch : panel->Content->children())
        if (auto* r = ch->destroyed() ? nullptr : ch->getComponent<AchievemetItem>(); r && r->nameId == entry.nameId)
            row = r;
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(press(&row->claim->go()));

    // A spin earned by a video, turned to its end.
    eng::Prefs::setInt("isSpinAvailable", 1);
    FortuneWheelManager::instance->CheckDate();
    ASSERT_TRUE(press(FortuneWheelManager::instance->spinnButton.get()));
    eng::Engine::runSeconds(5);

    // The chest's first step: a minute on the menu, then collected.
    eng::Engine::runSeconds(62);
    ASSERT_TRUE(MagicChest::instance->canCollect);
    ASSERT_TRUE(press(MagicChest::instance->collectButton.get()));
    frames(2);

    // A priced table bought from the shop's pop-up.
    ASSERT_TRUE(press(inMenu("ShopButton")));
    frames(2);
    ThemeManager* shop = ThemeManager::instance;
    ASSERT_NE(shop, nullptr);
    int item = -1;
    for (const auto& t : shop->Tables)
        if (t.isBuyable && t.price <= UserPrefs::Coins()) {
            item = t.id;
            break;
        }
    ASSERT_GE(item, 0) << "a table the balance covers";
    shop->BuyItem(item, 4);
    frames(1);
    auto* buy = shop->BuyItemPopup->getComponent<BuyItemManager>();
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(press(buy->PurchaseItem.get()));
    frames(1);

    // A round that was still open when the program stopped.
    RoundLedger::record(130);
    RoundLedger::chargeAbandoned();

    const auto& log = Wallet::changes();
    std::vector<Reason> reasons;
    for (const auto& c : log) reasons.push_back(c.reason);
    const std::vector<Reason> want = {Reason::Start, Reason::Round, Reason::Leave, Reason::Claim,
                                      Reason::Wheel, Reason::Chest, Reason::Shop,  Reason::Abandoned};
    ASSERT_EQ(reasons.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(Wallet::name(reasons[i]), std::string(Wallet::name(want[i]))) << "change " << i;

    // A fresh install starts from nothing: the balance is the sum of the
    // changes, and each change leaves the balance it records.
    int64_t running = 0;
    for (const auto& c : log) {
        running += c.amount;
        EXPECT_EQ(c.balance, running) << Wallet::name(c.reason);
    }
    EXPECT_EQ(UserPrefs::Coins(), running);
    EXPECT_EQ(log[0].amount, 10000);
    EXPECT_NE(log[1].amount, 0) << "a round settles for something";
    EXPECT_LT(log[2].amount, 0) << "leaving a dealt round costs its points";
    EXPECT_EQ(log[3].amount, entry.reward);
    EXPECT_GT(log[4].amount, 0);
    EXPECT_EQ(log[5].amount, 50);
    EXPECT_LT(log[6].amount, 0);
    EXPECT_EQ(log[7].amount, -130);
}

TEST_F(WalletRunTest, ChargesStopAtZeroAndPayoutsAtTheLargestBalanceRecordingWhatMoved) {
    struct Case {
        int64_t start;
        int64_t add;
        int64_t moved;
        int64_t after;
    };
    for (const Case& c : {Case{100, -250, -100, 0}, Case{INT64_MAX - 5, 50, 5, INT64_MAX}, Case{0, 0, 0, 0},
                          Case{9007199254740993, 1, 1, 9007199254740994}}) {
        SCOPED_TRACE(c.start);
        Wallet::set(c.start, Reason::Set);
        EXPECT_EQ(Wallet::add(c.add, Reason::Wheel), c.moved);
        EXPECT_EQ(UserPrefs::Coins(), c.after);
        EXPECT_EQ(Wallet::changes().back().amount, c.moved);
        EXPECT_EQ(Wallet::changes().back().balance, c.after);
    }
    // The record keeps the latest changes only.
    for (size_t i = 0; i < Wallet::kRecordLimit + 10; ++i) Wallet::pay(1, Reason::Shop);
    EXPECT_EQ(Wallet::changes().size(), Wallet::kRecordLimit);
}

}  // namespace
