/*
 * Drives a loop of countdown, full chest and collection. BegainTimer() starts the bieginTimer()
 * coroutine, which updates the labels and ends in OnTressureChestFull(); that sets canCollect, and
 * OnCollectTreaure() pays, advances the step and calls BegainTimer() again. lastCollectTime
 * selects the step throughout, and the static elapsedTime holds its progress, so code that changes
 * the step must zero elapsedTime before restarting the timer. ResetToFirstStep() re-enters the
 * same loop at step 0 on a new day.
 */
#include "rewards/MagicChest.h"

#include <cstdio>

#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Required.h"
#include "online/UserProfileManager.h"
#include "rewards/DailyQuest.h"
#include "ui/MenuHooks.h"
#include "ui/MenuText.h"

namespace {

// Walks the path one name at a time: "Timer/text" finds the child "Timer", then "text" beneath it.
// A missing child ends the walk with a null result, which setLabel() accepts.
eng::Text* labelAt(eng::GameObject* g, const char* path) {
    eng::GameObject* at = g;
    std::string p = path;
    size_t start = 0;
    while (at && start <= p.size()) {
        const size_t slash = p.find('/', start);
        at = at->findChild(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at ? at->getComponent<eng::Text>() : nullptr;
}

void setLabel(eng::Text* t, const std::string& s) {
    if (t) t->text = s;
}

}  // namespace

std::string MagicChest::formatRemaining(int seconds) {
    // Negative input counts as 0. Minutes are not wrapped into hours, so 3661 gives "61:01".
    if (seconds < 0) seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

eng::GameObject* MagicChest::stepObject(int i) const {
    if (i < 0 || i >= static_cast<int>(rewardsGameObj.size())) return nullptr;
    return rewardsGameObj[static_cast<size_t>(i)].get();
}

void MagicChest::setStepColor(int i, eng::Color c) {
    if (eng::GameObject* g = stepObject(i))
        if (auto* img = g->getComponent<eng::Image>()) img->color = c;
}

void MagicChest::awake() {
    if (instance && instance != this) {
        eng::GameObject::destroy(gameObject());
        return;
    }
    instance = this;
    for (int i = 0; i < stepCount(); ++i) {
        eng::GameObject* g = stepObject(i);
        if (!g) continue;
        setLabel(labelAt(g, "Timer/text"), std::to_string(minitue[static_cast<size_t>(i)]) + ":00");
        setLabel(labelAt(g, "Coins/text"), std::to_string(rewards[static_cast<size_t>(i)]));
    }
    lastCollectTime = eng::Prefs::getInt(kStepKey);
    // The step indexes both rewards and minitue later on, so a stored value beyond the shorter of
    // the two must not get through.
    if (lastCollectTime < 0 || lastCollectTime >= stepCount()) {
        eng::Log::warning("Magic chest: stored step " + std::to_string(lastCollectTime) +
                          " is outside the ladder; starting at the first step");
        lastCollectTime = 0;
    }
    if (auto* g = coinExplosion.get()) g->setActive(false);
    if (auto* g = Panel.get()) g->setActive(false);
}

void MagicChest::onEnable() {
    DailyQuest::OnNewDay.subscribe(this, [this] { ResetToFirstStep(); });
}


void MagicChest::onDestroy() {
    if (instance == this) instance = nullptr;
}

void MagicChest::start() {
    if (instance != this) return;
    // A new day seen before this start has already restarted the countdown.
    if (!countdown_.valid()) BegainTimer();
}

void MagicChest::BegainTimer() {
    if (auto* g = TimerButon.get()) g->setActive(true);
    if (auto* g = collectButton.get()) g->setActive(false);
    // Collecting moves at most one step forward, so only the step just before can still carry the
    // highlight. The jump back to step 0 is handled in ResetToFirstStep().
    if (lastCollectTime > 0) setStepColor(lastCollectTime - 1, eng::Color::white());
    setStepColor(lastCollectTime, currentColor);
    // Two running countdowns would both add to elapsedTime, and the time would pass twice as fast.
    countdown_.stop();
    countdown_ = startCoroutine(bieginTimer(minitue[static_cast<size_t>(lastCollectTime)]));
}

eng::Co MagicChest::bieginTimer(int minutes) {
    const int time = minutes * 60;
    // Counting resumes from elapsedTime, and a second is counted before it is waited for: a fresh
    // one-minute step first shows 00:59 and shows 00:00 during its last second, which still makes
    // 60 waits. If elapsedTime already equals the full length, as when the menu is reopened with
    // an uncollected chest, the loop is skipped and the chest is full at once.
    while (elapsedTime < time) {
        elapsedTime += 1;
        timeTick(time - elapsedTime);
        co_await eng::WaitForSecondsRealtime(1);
    }
    OnTressureChestFull();
}

void MagicChest::timeTick(int seconds) {
    const std::string text = formatRemaining(seconds);
    if (auto* g = TimerButon.get()) setLabel(labelAt(g, "text"), text);
    if (eng::GameObject* g = stepObject(lastCollectTime)) setLabel(labelAt(g, "Timer/text"), text);
    setLabel(menuTimerText.get(), text);
}

void MagicChest::OnTressureChestFull() {
    menuhooks::playSound(Enums::Sound::MagicChestFull);
    if (auto* img = chest.get()) img->sprite = chestFull;
    if (auto* img = menuChest.get()) img->sprite = chestFull;
    if (auto* g = TimerButon.get()) g->setActive(false);
    if (auto* g = collectWindowButton.get()) g->setActive(true);
    // The window still closes while its reward waits: the coins stay in the
    // chest until collected.
    if (auto* g = closeWindowButton.get()) g->setActive(true);
    const std::string amount = std::to_string(rewards[static_cast<size_t>(lastCollectTime)]);
    if (auto* g = collectButton.get()) setLabel(labelAt(g, "text"), amount);
    setLabel(infoText.get(), menutext::get("reward_message") + " " + amount);
    setLabel(menuTimerText.get(), menutext::get("chest_collect"));
    if (auto* g = collectButton.get()) g->setActive(true);
    canCollect = true;
}

void MagicChest::OnCollectTreaure() {
    if (!canCollect) return;
    // Cleared before paying, so a repeated click pays nothing until the next countdown has ended.
    canCollect = false;
    Wallet::add(rewards[static_cast<size_t>(lastCollectTime)], Wallet::Reason::Chest);
    if (auto* p = UserProfileManager::instance) p->UpdateProfile();
    if (auto* g = collectWindowButton.get()) g->setActive(false);
    if (auto* g = closeWindowButton.get()) g->setActive(true);
    if (auto* g = coinExplosion.get()) {
        g->setActive(true);
        if (auto* burst = g->getComponent<eng::ParticleBurst>()) burst->Play();
    }
    menuhooks::playSound(Enums::Sound::CoinCollect);
    // Comes after the payment, which needs the old index, and before BegainTimer(), which reads
    // the new one. On the last step the index stays, so that step repeats.
    if (lastCollectTime < stepCount() - 1) ++lastCollectTime;
    elapsedTime = 0;
    // The step just collected shows its full length again.
    for (int i = 0; i < stepCount(); ++i)
        if (eng::GameObject* g = stepObject(i))
            setLabel(labelAt(g, "Timer/text"), std::to_string(minitue[static_cast<size_t>(i)]) + ":00");
    setLabel(infoText.get(), menutext::get("chest_info"));
    BegainTimer();
    eng::Prefs::setInt(kStepKey, lastCollectTime);
    if (auto* img = chest.get()) img->sprite = chestEmpty;
    if (auto* img = menuChest.get()) img->sprite = chestEmpty;
    startCoroutine(ShowAd());
}

eng::Co MagicChest::ShowAd() {
    // Gives the coin burst two seconds on screen before the advert is requested and the window
    // closes.
    co_await eng::WaitForSeconds(2);
    menuhooks::showInterstitial();
    if (auto* g = Panel.get()) g->setActive(false);
    if (auto* g = coinExplosion.get()) {
        if (auto* burst = g->getComponent<eng::ParticleBurst>()) burst->Stop();
        g->setActive(false);
    }
}

void MagicChest::ResetToFirstStep() {
    // Must run before the index changes: BegainTimer() turns no step white when the index is 0, so
    // the old highlight would remain.
    setStepColor(lastCollectTime, eng::Color::white());
    lastCollectTime = 0;
    elapsedTime = 0;
    // A full chest that was not collected is given up here; its coins are not paid.
    canCollect = false;
    if (auto* img = chest.get()) img->sprite = chestEmpty;
    if (auto* img = menuChest.get()) img->sprite = chestEmpty;
    if (auto* g = collectWindowButton.get()) g->setActive(false);
    if (auto* g = closeWindowButton.get()) g->setActive(true);
    BegainTimer();
}

void MagicChest::requiredReferences(eng::RequiredRefs& r) {
    r("Panel", Panel)("chest", chest)("infoText", infoText)("TimerButon", TimerButon);
    r("collectButton", collectButton)("collectWindowButton", collectWindowButton);
    r("closeWindowButton", closeWindowButton)("coinExplosion", coinExplosion);
    r("menuChest", menuChest)("menuTimerText", menuTimerText);
}
