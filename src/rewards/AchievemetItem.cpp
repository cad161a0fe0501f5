/*
 * Runs one row of the achievements and daily-quests panels, from stored record to paid reward. The
 * panel's buildRows instantiates the row prefab and hands each row a catalogue entry; set-up
 * copies that entry, reads the record kept under nameId, corrects it where needed and wires the
 * claim button. A press then pays the reward and stores the claimed flag. Since isDone starts out
 * false and only set-up raises it, a row cannot pay before it has been set up.
 */
#include "rewards/AchievemetItem.h"

#include "art/TableArt.h"
#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Saturating.h"
#include "lang/LocalizedText.h"
#include "online/UserProfileManager.h"
#include "rewards/MenuBehavior.h"
#include "ui/MenuText.h"
#include "ui/SceneKit.h"

using eng::GameObject;

void AchievemetItem::saveValue(const std::string& id, const std::string& value) {
    eng::Prefs::setString(id, value);
}

// Disabling the button is what makes showClaimState paint it dull; nothing in this class enables
// it again.
void AchievemetItem::markClaimed() {
    auto* b = claim.get();
    if (!b) return;
    if (auto* label = kit::textOf(&b->go())) menutext::bind(label, "ach_claimed");
    b->setEnabled(false);
    showClaimState();
}

void AchievemetItem::showClaimState() {
    auto* b = claim.get();
    if (!b) return;
    // With isDone true, isClaimed false and the button enabled, it turns green and can be pressed;
    // if one of the three fails, it is grey and cannot.
    const bool claimable = isDone && !isClaimed && b->enabled();
    b->interactable = claimable;
    // Only a reward that can be taken now looks like a button to press.
    if (auto* img = b->go().getComponent<eng::Image>())
        img->color = claimable ? kit::Palette::green() : eng::Color::rgba8(78, 88, 104);
    if (auto* label = kit::textOf(&b->go()))
        label->color = claimable ? kit::Palette::text() : eng::Color::rgba8(170, 178, 190);
}

void AchievemetItem::setUpAchivement(const AchievementSystem::Achievement& entry) {
    achivemet = entry;
    setUpAchivement();
}

void AchievemetItem::setUpAchivement() {
    if (auto* b = claim.get()) b->interactable = false;
    id = achivemet.id;
    nameId = achivemet.nameId;
    reward = achivemet.reward;
    if (auto* t = achivementName.get()) t->text = menutext::get(achivemet.name);
    if (auto* t = rewardText.get()) t->text = std::to_string(reward);
    if (auto* t = description.get())
        t->text = menutext::format(menutext::get(achivemet.description), achivemet.condition, achivemet.stake);

    const int target = achivemet.condition;
    const std::string record = AchievementInterface::readRecord(nameId);
    std::optional<AchievementInterface::Record> parsed;
    if (!record.empty()) parsed = AchievementInterface::parseRecord(record, nameId);
    // An empty record counts as a fresh start at 0. isClaimed has to be cleared here because the
    // member starts out true.
    if (record.empty()) {
        progress = 0;
        isClaimed = false;
        AchievementInterface::writeRecord(nameId, 0, false);
    } else if (!parsed) {
        // A record that cannot be read (logged by parseRecord) is left as it
        // is; the row shows no progress and cannot be claimed.
        progress = 0;
        isClaimed = false;
        if (auto* t = condition.get()) t->text = "0/" + std::to_string(target);
        showClaimState();
        return;
    } else {
        progress = parsed->progress;
        isClaimed = parsed->isClaimed;
        if (isClaimed) markClaimed();
    }

    auto show = [this](int count, int of) {
        if (auto* t = condition.get()) t->text = std::to_string(count) + "/" + std::to_string(of);
    };
    // A count of 0 or less is stored back as 0 and keeps its claimed flag. With a target of 5, a
    // stored 3 shows 3/5 and writes nothing here, while a stored 7 is cut to 5, written back and
    // shown as 5/5.
    if (progress <= 0) {
        progress = 0;
        show(0, target);
        AchievementInterface::writeRecord(nameId, 0, isClaimed);
    } else if (progress < target) {
        show(progress, target);
    } else {
        // Both flags are needed: buildRows copies the one in achivemet back to its list, while
        // claimAchivement checks the member.
        achivemet.isDone = true;
        isDone = true;
        progress = target;
        AchievementInterface::writeRecord(nameId, target, isClaimed);
        show(target, target);
    }
    if (auto* b = claim.get()) {
        b->interactable = achivemet.isDone && isDone && !isClaimed;
        // Set-up may run again on the same row; clearing first leaves a single listener, whatever
        // was added before.
        b->onClick.removeAllListeners();
        b->onClick.addListener(this, &AchievemetItem::claimAchivement);
    }
    if (isDone && isClaimed) markClaimed();
    showClaimState();
}

// isClaimed is set before the payment, so a second call on this row returns at the first test.
void AchievemetItem::claimAchivement() {
    if (!isDone || isClaimed) return;
    isClaimed = true;
    markClaimed();
    {
        // The reward and the record that it was paid are saved together, so
        // a crash can neither pay it twice nor lose it.
        eng::Prefs::Transaction claim;
        // Inside this block claim names the transaction, not the button. It ends with the block,
        // before the profile update and the coin effect.
        Wallet::add(reward, Wallet::Reason::Claim);
        AchievementInterface::writeRecord(nameId, achivemet.condition, true);
    }
    if (UserProfileManager::instance) UserProfileManager::instance->UpdateProfile();
    if (MenuBehavior::instance) MenuBehavior::instance->ShowCoinExplosion();
}

// Offsets are measured from the row's middle, so the 900-wide strip reaches from -450 to 450. The
// count label, 90 wide at 286, ends at 331 and the claim button, 112 wide at 390, covers 334 to
// 446; widening either one makes them overlap.
std::shared_ptr<GameObject> AchievemetItem::makeRowTemplate(eng::Sprite iconSprite) {
    using kit::Palette;
    auto row = GameObject::createTemplate("AchievementRow");
    row->size = {900, 90};
    // The row's own picture is its background strip.
    auto* bg = row->addComponent<eng::Image>();
    bg->sprite = art::roundedPanel(900, 90, {255, 255, 255, 255}, {255, 255, 255, 70}, 14);
    bg->color = eng::Color::rgba8(40, 58, 84, 240);
    auto* item = row->addComponent<AchievemetItem>();

    GameObject* icon = kit::picture(row.get(), "Icon", std::move(iconSprite), {64, 64}, {-400, 0, 0},
                                    eng::Color::white(), false);
    item->icon = icon->getComponent<eng::Image>();

    GameObject* name = kit::label(row.get(), "Name", "", {440, 40}, {-135, 17, 0}, 25, Palette::gold(),
                                  eng::TextAlign::Left);
    item->achivementName = name->getComponent<eng::Text>();
    LocalizedText::attach(name, "");
    GameObject* desc = kit::label(row.get(), "Description", "", {440, 34}, {-135, -19, 0}, 18, Palette::text(),
                                  eng::TextAlign::Left);
    item->description = desc->getComponent<eng::Text>();
    LocalizedText::attach(desc, "");

    kit::picture(row.get(), "Coin", art::coinIcon(), {30, 30}, {105, 0, 0}, eng::Color::white(), false);
    GameObject* reward = kit::label(row.get(), "Reward", "", {110, 36}, {180, 0, 0}, 22, Palette::gold(),
                                    eng::TextAlign::Left);
    item->rewardText = reward->getComponent<eng::Text>();
    GameObject* count = kit::label(row.get(), "Condition", "", {90, 36}, {286, 0, 0}, 22, Palette::text());
    item->condition = count->getComponent<eng::Text>();

    eng::Button* claim = kit::button(row.get(), "Claim", "", {112, 56}, {390, 0, 0}, Palette::green(), 20);
    GameObject* caption = kit::label(&claim->go(), "Text", "Claim", {106, 56}, {}, 20, Palette::text());
    LocalizedText::attach(caption, "ach_claim");
    item->claim = claim;
    claim->onClick.addListener(item, &AchievemetItem::claimAchivement);
    return row;
}
