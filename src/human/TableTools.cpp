/*
 * Shows the hint, sort and drop buttons according to what the seat can do now, and runs the
 * question that stands between the Drop button and the drop itself. update() sets the buttons each
 * time it runs and withdraws the question once the drop is no longer possible. OnDropClick() opens
 * the question and claims the back key; both answers, and disabling the component, close it and
 * release the key.
 */
#include "human/TableTools.h"

#include "engine/Input.h"
#include "engine/Required.h"
#include "human/HandHint.h"
#include "human/User.h"
#include "lang/LocalizationManager.h"
#include "rules/TableConfig.h"
#include "table/BoardManager.h"

namespace {

void setActive(const eng::Ref<eng::GameObject>& g, bool on) {
    if (eng::GameObject* o = g.get(); o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

// The product is formed in 64 bits and then cut to 32, which avoids signed overflow in the
// multiplication. 80 points at stake 50000000 give 4000000000, which comes out as -294967296.
int64_t TableTools::dropCoins(int points, int stake) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(points) * stake));
}

std::string TableTools::dropQuestionFor(int points, int stake) {
    return LocalizationManager::fill(LocalizationManager::GetOr("game_drop_question",
                                           "Drop this round? You pay {0} points, <color=red>{1}</color> coins, "
                                           "when the round ends."),
                {std::to_string(points), std::to_string(dropCoins(points, stake))});
}

bool TableTools::asking() const {
    const eng::GameObject* q = dropQuestion.get();
    return q && q->activeSelf();
}

// True when update() would change nothing: the three buttons match their conditions and no
// outdated question is open. A missing button counts as settled. A condition changed in update()
// has to change here too.
bool TableTools::frameWorkIdle() const {
    const User* u = seat.get();
    const HandHint* h = hint.get();
    auto settled = [](const eng::Ref<eng::GameObject>& g, bool on) {
        const eng::GameObject* o = g.get();
        return !o || o->activeSelf() == on;
    };
    const bool canDrop = u && u->canDrop();
    return settled(hintButton, h && h->canHint()) && settled(sortButton, u && u->canArrange()) &&
           settled(dropButton, canDrop) && !(asking() && !canDrop);
}

void TableTools::update() {
    const User* u = seat.get();
    const HandHint* h = hint.get();
    setActive(hintButton, h && h->canHint());
    setActive(sortButton, u && u->canArrange());
    setActive(dropButton, u && u->canDrop());
    // The question only stands while the drop can still be made.
    if (asking() && !(u && u->canDrop())) CancelDrop();
}

void TableTools::OnDropClick() {
    const User* u = seat.get();
    eng::GameObject* q = dropQuestion.get();
    if (!u || !q || !u->canDrop()) return;
    // The price uses the running table's stake, or the default configuration's when there is no
    // board.
    if (eng::Text* t = dropQuestionText.get()) t->text = dropQuestionFor(u->dropCost(), BoardManager::instance ? BoardManager::instance->table.stake : rules::TableConfig{}.stake);
    q->setActive(true);
    q->setAsLastSibling();
    // While the question is open the back key answers it with a cancel. Each way of closing must
    // release this claim.
    eng::Input::claimBackKey(this, [this] { CancelDrop(); });
}

// The question is closed before the seat acts, and OnDrop() tests canDrop() again, so a late
// answer is refused there.
void TableTools::ConfirmDrop() {
    setActive(dropQuestion, false);
    eng::Input::releaseBackKey(this);
    if (User* u = seat.get()) u->OnDrop();
}

void TableTools::CancelDrop() {
    setActive(dropQuestion, false);
    eng::Input::releaseBackKey(this);
}

void TableTools::onDisable() { CancelDrop(); }

void TableTools::requiredReferences(eng::RequiredRefs& r) {
    r("seat", seat)("hint", hint)("hintButton", hintButton)("sortButton", sortButton);
    r("historyButton", historyButton)("dropButton", dropButton)("dropQuestion", dropQuestion);
    r("dropQuestionText", dropQuestionText);
}
