// Balances beyond 2^24 (where a 32-bit float skips coins) stay exact through
// every payout and charge of the game, and the saved balance of an older
// version (a float) is read once and kept as an integer under the same key.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "online/FriendsData.h"
#include "rewards/AchievemetItem.h"
#include "rewards/BuyItemManager.h"
#include "rewards/FortuneWheelManager.h"
#include "rewards/MagicChest.h"
#include "table/RoundLedger.h"

using eng::GameObject;
using eng::Prefs;

namespace {

// Gives each test an empty engine and a new preference store on disk. dir is kept because a test
// reopens the same store file to imitate a restart.
class LargeBalanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::reset();
        std::string tmpl = ::testing::TempDir() + "balance-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir / "data");
        ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
    }
    void TearDown() override {
        // The engine is reset while the store is still open, and the directory is removed only
        // once the store has been closed.
        eng::Engine::reset();
        Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST_F(LargeBalanceTest, EveryPayoutAndChargeIsExactAboveTheFloatRange) {
    // act makes one payout or charge through the game's own code; change is the signed number of
    // coins it must move, negative for a charge.
    struct Case {
        const char* what;
        std::function<void()> act;
        int64_t change;
    };
    const Case cases[] = {
        {"the wheel's prize",
         [] { GameObject::create("Wheel")->addComponent<FortuneWheelManager>()->RewardCoins(50); }, 50},
        {"the chest's step",
         [] {
             // Setting the step to 0 and canCollect to true skips the countdown; the first step
             // pays 50.
             auto* chest = GameObject::create("Chest")->addComponent<MagicChest>();
             chest->lastCollectTime = 0;
             chest->canCollect = true;
             chest->OnCollectTreaure();
         },
         50},
        {"an achievement's reward",
         [] {
             // Put by hand into the state done but not yet claimed, so that claiming pays the
             // reward.
             auto* item = GameObject::create("Achievement")->addComponent<AchievemetItem>();
             item->nameId = "won250";
             item->reward = 1500;
             item->isDone = true;
             item->isClaimed = false;
             item->claimAchivement();
         },
         1500},
        {"an invited friend's reward",
         [] {
             auto* row = GameObject::create("Friend")->addComponent<FriendsData>();
             row->fbid = "1234";
             row->OnCollect();
         },
         Constants::InviteReward},
        {"a shop purchase",
         [] {
             // cost is static, so it is set on the class before the component that charges it is
             // created.
             BuyItemManager::cost = 2500;
             GameObject::create("Buy")->addComponent<BuyItemManager>()->BuyItem();
         },
         -2500},
        {"a round left open", [] {
             // The stake is recorded and the round never settled, so charging the abandoned round
             // takes the 730 coins.
             RoundLedger::record(730);
             RoundLedger::chargeAbandoned();
         },
         -730},
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and 9007199254740993 is
    // 2^53 + 1, the first a double cannot hold. A detour through either type would therefore show
    // up as a wrong balance.
    for (const int64_t start : {int64_t{40000760}, int64_t{16777217}, int64_t{9007199254740993}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(start));
            // Every case starts again from the same balance, so one wrong payout does not spill
            // into the next case.
            Wallet::set(start, Wallet::Reason::Set);
            c.act();
            EXPECT_EQ(UserPrefs::Coins(), start + c.change);
            // Reads the stored value directly, so a balance that is right only through UserPrefs
            // does not pass.
            EXPECT_EQ(Prefs::getInt64(Constants::coin), start + c.change) << "kept as an integer";
        }
    }
}

TEST_F(LargeBalanceTest, AnOlderSavesFloatBalanceIsReadOnceAndKeptAsAnInteger) {
    // Fractions are cut off (12.9 gives 12), negative values and NaN give 0, and a float beyond
    // the 64-bit range stops at INT64_MAX.
    struct Case {
        float saved;
        int64_t read;
    };
    // 40,000,760 is a float exactly; 40,000,760 + 50 is not (the old store
    // made it 40,000,808).
    for (const Case& c : {Case{40000760.f, 40000760}, Case{10000.f, 10000}, Case{12.9f, 12}, Case{0.f, 0},
                          Case{-3.7f, 0}, Case{std::nanf(""), 0}, Case{3e38f, INT64_MAX}}) {
        SCOPED_TRACE(c.saved);
        Prefs::setFloat(Constants::coin, c.saved);
        // The previous pass left an integer under this key, so this confirms that a float is in
        // place again before the read.
        ASSERT_EQ(Prefs::kindOf(Constants::coin), Prefs::Kind::Float);
        // This read performs the conversion, so the checks on the stored kind have to come after
        // it.
        EXPECT_EQ(UserPrefs::Coins(), c.read);
        EXPECT_EQ(Prefs::kindOf(Constants::coin), Prefs::Kind::Int) << "written back as an integer, same key";
        EXPECT_EQ(Prefs::getInt64(Constants::coin), c.read);
        EXPECT_EQ(Prefs::getFloat(Constants::coin), 0.f) << "no float left behind";
        EXPECT_EQ(UserPrefs::Coins(), c.read) << "read the same again";
    }
    // The reported case, across a restart of the store.
    Prefs::setFloat(Constants::coin, 40000760.f);
    // Floats of this size are 4 apart, so 40,000,810 survives only if the sum and the stored value
    // are both integers.
    Wallet::set(UserPrefs::Coins() + 50, Wallet::Reason::Set);
    // Closing and reopening the same file makes the final read depend on what was saved to disk.
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
    EXPECT_EQ(UserPrefs::Coins(), 40000810);
}

}  // namespace
