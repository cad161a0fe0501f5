// The fortune wheel: equal chance over the twelve sectors, the eased
// four-second turn landing on its sector, the buttons, the stored spin count,
// the payout and its count-up.
#include <array>
#include <cmath>

#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "online/MenuFixture.h"
#include "rewards/FortuneWheelManager.h"
#include "scenes/MenuCatalogue.h"
#include "ui/SceneKit.h"

using eng::GameObject;
using eng::Prefs;

namespace {

class FortuneWheelTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        Wallet::set(1000, Wallet::Reason::Set);
        eng::LifecycleBatch batch;
        GameObject* root = GameObject::create("Wheel");
        wheel = root->addComponent<FortuneWheelManager>();
        GameObject* panel = GameObject::create("Spinner", root);
        circle = GameObject::create("Circle", panel);
        GameObject* labels = GameObject::create("Labels", circle);
        for (int i = 0; i < 12; ++i) kit::label(GameObject::create("Label" + std::to_string(i), labels), "Text", "", {}, {});
        spin = GameObject::create("Spin", panel);
        watch = GameObject::create("Watch", panel);
        GameObject* won = kit::label(panel, "Won", "", {}, {});
        wheel->Spinner = panel;
        wheel->Circle = circle;
        wheel->spinnButton = spin;
        wheel->watchVideo = watch;
        wheel->RewardedCoinText = won->getComponent<eng::Text>();
        // Prizes 1..12 tell the sectors apart by the coins paid.
        for (int i = 0; i < 12; ++i) wheel->rewardAmout.push_back(i + 1);
    }
    void earnSpins(int n) { Prefs::setInt("isSpinAvailable", n); }
    // One whole spin at a frame time of one second; returns the sector paid.
    int spinOnce() {
        earnSpins(1);
        const int64_t before = UserPrefs::Coins();
        wheel->TurnWheel();
        for (int i = 0; i < 5 && wheel->isStarted; ++i) eng::Engine::frame(1.0);
        return static_cast<int>(UserPrefs::Coins() - before) - 1;
    }
    // The wheel's rotation and other angles, in [0, 360).
    static float norm(float a) {
        a = std::fmod(a, 360.f);
        return a < 0 ? a + 360.f : a;
    }
    float rotation() const { return norm(circle->localEulerAngles().z); }
    std::string wonText() const { return wheel->RewardedCoinText->text; }

    FortuneWheelManager* wheel = nullptr;
    GameObject* circle = nullptr;
    GameObject* spin = nullptr;
    GameObject* watch = nullptr;
};

TEST_F(FortuneWheelTest, EverySectorComesUpWithTheSameChanceOverManySeededSpins) {
    frames(1);
    eng::Random::seed(20240611);
    constexpr int kSpins = 2400;
    std::array<int, 12> count{};
    for (int k = 0; k < kSpins; ++k) {
        const int sector = spinOnce();
        ASSERT_GE(sector, 0);
        ASSERT_LT(sector, 12);
        ++count[static_cast<size_t>(sector)];
    }
    // Chi-square over eleven degrees of freedom: 31.3 is the 0.1 % bound.
    const double expected = kSpins / 12.0;
    double chi = 0;
    for (int c : count) chi += (c - expected) * (c - expected) / expected;
    EXPECT_LT(chi, 31.3);
    for (int c : count) EXPECT_GT(c, expected * 0.75);
}

TEST_F(FortuneWheelTest, ASpinTurnsFourSecondsEasedAndStopsExactlyOnItsSector) {
    frames(1);
    earnSpins(1);
    wheel->TurnWheel();
    const float target = wheel->finalAngle;
    // Five full turns plus a sector angle, backwards.
    const float sector = -target - 1800;
    EXPECT_EQ(std::fmod(sector, 30.f), 0.f);
    EXPECT_GE(sector, 30.f);
    EXPECT_LE(sector, 360.f);
    eng::Engine::frame(1.0);
    eng::Engine::frame(1.0);  // halfway: smootherstep gives one half
    EXPECT_NEAR(rotation(), norm(target / 2), 0.05f);
    eng::Engine::frame(1.0);
    eng::Engine::frame(1.0);
    EXPECT_TRUE(wheel->isStarted);  // 4 seconds is not yet above 4
    eng::Engine::frame(1.0);
    EXPECT_FALSE(wheel->isStarted);
    EXPECT_FLOAT_EQ(wheel->currentLerpRotationTime, 4.f);
    EXPECT_NEAR(rotation(), norm(target), 0.05f);
    EXPECT_EQ(wheel->startAngle, std::fmod(target, 360.f));
    // Sector angle A pays prize (360 - A) / 30.
    EXPECT_EQ(UserPrefs::Coins(), 1000 + 1 + static_cast<int>(360 - sector) / 30 % 12);
}

TEST_F(FortuneWheelTest, RestingAnglesMapToTheirPrizes) {
    const std::pair<float, int> cases[] = {{0.f, 0},     {-0.f, 0},    {-330.f, 1}, {-300.f, 2}, {-180.f, 6},
                                           {-30.f, 11},  {-15.f, -1},  {30.f, -1},  {-360.f, -1}};
    for (auto [angle, index] : cases) EXPECT_EQ(FortuneWheelManager::prizeIndexForAngle(angle), index) << angle;
    // Sector angle 360 rests at 0 (prize 0), sector angle 30 at -30 (prize 11).
    EXPECT_EQ(FortuneWheelManager::prizeIndexForAngle(std::fmod(-2160.f, 360.f)), 0);
    EXPECT_EQ(FortuneWheelManager::prizeIndexForAngle(std::fmod(-1830.f, 360.f)), 11);
    EXPECT_FLOAT_EQ(FortuneWheelManager::ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(FortuneWheelManager::ease(1.f), 1.f);
    EXPECT_LT(FortuneWheelManager::ease(0.1f), 0.01f);  // slow start
}

TEST_F(FortuneWheelTest, ExactlyOneButtonShowsAndOneSpinUsesEveryEarnedSpin) {
    frames(1);
    EXPECT_FALSE(FortuneWheelManager::isSpinAvailable);
    EXPECT_TRUE(watch->activeSelf());  // a fresh install offers the video
    EXPECT_FALSE(spin->activeSelf());

    // Two videos watched for spins, then one spin: the count goes to 0.
    earnSpins(2);
    wheel->CheckDate();
    wheel->AvailSpin();
    EXPECT_TRUE(spin->activeSelf());
    EXPECT_FALSE(watch->activeSelf());
    AchievementInterface::writeRecord("Spiner", 0, false);
    wheel->TurnWheel();
    EXPECT_EQ(Prefs::getInt("isSpinAvailable"), 0);
    EXPECT_FALSE(spin->activeSelf());
    EXPECT_TRUE(watch->activeSelf());
    EXPECT_EQ(AchievementInterface::parseRecord(AchievementInterface::readRecord("Spiner"), "Spiner")->progress, 1);

    // Pressing spin again while it turns, or with no spin earned, does nothing.
    const float target = wheel->finalAngle;
    wheel->TurnWheel();
    EXPECT_EQ(wheel->finalAngle, target);
    eng::Engine::runSeconds(5);
    const int64_t coins = UserPrefs::Coins();
    wheel->TurnWheel();
    EXPECT_FALSE(wheel->isStarted);
    EXPECT_EQ(UserPrefs::Coins(), coins);
}

TEST_F(FortuneWheelTest, ThePrizeIsPaidOnceAndTheLabelCountsUpToTheTotalWon) {
    wheel->rewardAmout.assign(12, 250);
    frames(1);
    earnSpins(1);
    wheel->TurnWheel();
    eng::Engine::runSeconds(4.1);
    EXPECT_EQ(UserPrefs::Coins(), 1250);
    eng::Engine::runSeconds(0.1);
    const int midway = std::stoi(wonText());
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 250);
    eng::Engine::runSeconds(0.5);
    EXPECT_EQ(wonText(), "250");
    EXPECT_EQ(UserPrefs::Coins(), 1250);

    // A second spin counts on to the running total.
    earnSpins(1);
    wheel->TurnWheel();
    eng::Engine::runSeconds(5);
    EXPECT_EQ(wonText(), "500");
    EXPECT_EQ(UserPrefs::Coins(), 1500);
}

TEST_F(FortuneWheelTest, LabelsShowTheScenePrizesInSectorOrder) {
    wheel->rewardAmout = scenes::wheelPrizes();
    ASSERT_EQ(wheel->rewardAmout.size(), 12u);
    frames(1);
    GameObject* labels = circle->child(0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(kit::textOf(labels->child(i))->text, std::to_string(wheel->rewardAmout[static_cast<size_t>(i)]));
}

}  // namespace
