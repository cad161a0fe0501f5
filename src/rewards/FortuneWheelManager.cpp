/*
 * Runs a spin from the button press to the payout. TurnWheel() spends the stored spin, picks a
 * sector and sets finalAngle; update() then eases the wheel from startAngle to finalAngle and,
 * once the time is up, turns the resting angle into a prize that RewardCoins() pays into the
 * wallet. The stored count decides whether a spin may start, while isSpinAvailable only drives the
 * two buttons. startAngle carries over between spins, so a turn begins where the last one ended.
 */
#include "rewards/FortuneWheelManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Required.h"
#include "online/UserProfileManager.h"
#include "rewards/MenuBehavior.h"
#include "ui/MenuHooks.h"

void FortuneWheelManager::awake() {
    // A second copy removes itself and leaves the first as instance; start() and onDestroy()
    // compare against instance so that such a copy neither sets up the wheel nor clears the
    // pointer.
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void FortuneWheelManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void FortuneWheelManager::start() {
    if (instance != this) return;
    CheckDate();
    setPrizes();
}

void FortuneWheelManager::CheckDate() {
    isSpinAvailable = eng::Prefs::getInt(Isspinavailable) > 0;
    showButtons();
}

void FortuneWheelManager::AvailSpin() {
    isSpinAvailable = true;
    showButtons();
}

void FortuneWheelManager::showButtons() {
    if (auto* b = spinnButton.get()) b->setActive(isSpinAvailable);
    if (auto* b = watchVideo.get()) b->setActive(!isSpinAvailable);
}

void FortuneWheelManager::OnClickSpinner() {
    PreviousCoinsAmount = 0;
    CheckDate();
}

void FortuneWheelManager::ShowWheel(bool state) {
    if (auto* s = Spinner.get()) s->setActive(state);
    if (auto* t = RewardedCoinText.get()) t->text = std::to_string(0);
}

void FortuneWheelManager::setPrizes() {
    eng::GameObject* wheel = Circle.get();
    if (!wheel || wheel->childCount() == 0) return;
    eng::GameObject* labels = wheel->child(0);
    // The smaller count keeps child(i) in range when there are fewer labels than sectors; a sector
    // with no entry in rewardAmout is labelled 0 through prizeOf().
    const int n = std::min(kSectors, labels->childCount());
    for (int i = 0; i < n; ++i) setText(prizeOf(i), labels->child(i));
}

void FortuneWheelManager::setText(int prize, eng::GameObject* label) {
    if (!label) return;
    eng::Text* t = label->getComponent<eng::Text>();
    if (!t) t = label->getComponentInChildren<eng::Text>(true);
    if (t) t->text = std::to_string(prize);
}

int FortuneWheelManager::prizeOf(int index) const {
    if (index < 0 || index >= static_cast<int>(rewardAmout.size())) return 0;
    return rewardAmout[static_cast<size_t>(index)];
}

float FortuneWheelManager::ease(float a) {
    a = std::clamp(a, 0.f, 1.f);
    return a * a * a * (a * (6 * a - 15) + 10);
}

void FortuneWheelManager::TurnWheel() {
    if (isStarted) return;  // one spin at a time
    if (eng::Prefs::getInt(Isspinavailable) <= 0) {
        eng::Log::info("No spin earned: watch a video for a spin");
        CheckDate();
        return;
    }
    currentLerpRotationTime = 0;
    // The angles are 30, 60 and so on up to 360. Entry k leads to prize 11 - k: entry 0 gives
    // finalAngle -1830, which rests at -30 and pays prize 11, while entry 11 gives -2160, which
    // rests at 0 and pays prize 0.
    for (int i = 0; i < kSectors; ++i) sectorsAngles[static_cast<size_t>(i)] = 30.f * (i + 1);
    const float angle = sectorsAngles[static_cast<size_t>(eng::Random::range(0, kSectors))];
    isStarted = true;
    finalAngle = -(angle + 1800.f);
    startCoroutine(UpdateCoinsAmount());
    isSpinAvailable = false;
    eng::Prefs::setInt(Isspinavailable, 0);
    showButtons();
    if (auto* b = closeButton.get()) b->interactable = false;
    AchievementInterface::Increment("Spiner");
}

void FortuneWheelManager::update() {
    if (!isStarted) return;
    currentLerpRotationTime += eng::Time::deltaTime();
    if (currentLerpRotationTime > kSpinSeconds) {
        currentLerpRotationTime = kSpinSeconds;
        isStarted = false;
        // fmod keeps the sign, so -1830 becomes -30. GiveAwardByAngle() reads this value, so it
        // must be set first. The wheel still lands correctly in this frame: eased is 1, and the
        // formula below then yields finalAngle whatever startAngle holds.
        startAngle = std::fmod(finalAngle, 360.f);
        GiveAwardByAngle();
        if (auto* b = closeButton.get()) b->interactable = true;
    }
    const float eased = ease(currentLerpRotationTime / kSpinSeconds);
    const float angle = startAngle + (finalAngle - startAngle) * eased;
    if (auto* wheel = Circle.get()) wheel->setLocalEulerAngles({0, 0, angle});
}

int FortuneWheelManager::prizeIndexForAngle(float angle) {
    const int whole = static_cast<int>(angle);
    if (whole == 0) return 0;
    // Accepts the multiples of 30 from -330 to -30. The cast loses nothing for a spin's resting
    // angle, which is a whole number. For example, -330 gives 30 / 30 = 1.
    if (whole > 0 || whole < -330 || whole % 30 != 0) return -1;
    return (360 + whole) / 30;
}

void FortuneWheelManager::GiveAwardByAngle() {
    const int index = prizeIndexForAngle(startAngle);
    RewardCoins(index < 0 ? kFallbackPrize : prizeOf(index));
}

void FortuneWheelManager::RewardCoins(int awardCoins) {
    CurrentCoinsAmount += awardCoins;
    Wallet::add(awardCoins, Wallet::Reason::Wheel);
    if (auto* t = RewardedCoinText.get()) t->text = std::to_string(awardCoins);
    startCoroutine(UpdateCoinsAmount());
    if (auto* p = UserProfileManager::instance) p->UpdateProfile();
    if (auto* m = MenuBehavior::instance) m->ShowCoinExplosion();
    menuhooks::playSound(Enums::Sound::CoinCollect);
}

eng::Co FortuneWheelManager::UpdateCoinsAmount() {
    float elapsed = 0;
    while (elapsed < kCountUpSeconds) {
        // Doubling the elapsed time makes t reach 1 at kCountUpSeconds, so the factor and that
        // constant must change together. Counting from 100 to 400, 0.25 seconds gives t = 0.5 and
        // shows 250.
        const float t = std::min(elapsed * 2.f, 1.f);
        const int shown = static_cast<int>(
            std::floor(PreviousCoinsAmount + static_cast<float>(CurrentCoinsAmount - PreviousCoinsAmount) * t));
        if (auto* label = RewardedCoinText.get()) label->text = std::to_string(shown);
        elapsed += eng::Time::deltaTime();
        co_await eng::WaitForEndOfFrame();
    }
    PreviousCoinsAmount = CurrentCoinsAmount;
    if (auto* label = RewardedCoinText.get()) label->text = std::to_string(CurrentCoinsAmount);
}

void FortuneWheelManager::requiredReferences(eng::RequiredRefs& r) {
    r("Spinner", Spinner)("Circle", Circle)("spinnButton", spinnButton)("watchVideo", watchVideo);
    r("RewardedCoinText", RewardedCoinText)("closeButton", closeButton);
}
