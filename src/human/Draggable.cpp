/*
 * Carries a hand card under the pointer and settles it when the drag ends. OnBeginDrag lifts the
 * card out to HandCards, OnDrag follows the pointer, and OnEndDrag discards it, moves it into a
 * group or sends it home. In between, a drop target may be recorded through saveDraggableParent;
 * the home comes from awake or savePreviousParrent, not from the start of the drag.
 */
#include "human/Draggable.h"

#include "engine/Ui.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "motion/MoveObject.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "ui/SoundManager.h"

using eng::GameObject;

namespace {

void play(Enums::Sound s) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->Play(s);
}

}  // namespace

void Draggable::awake() { parentToReturnTo = go().parent(); }

void Draggable::savePreviousParrent() { parentToReturnTo = go().parent(); }

void Draggable::saveDraggableParent(GameObject* parent) { draggableParent = parent; }

bool Draggable::canDrop() const { return static_cast<bool>(draggableParent); }

void Draggable::setPictureHits(bool on) {
    if (Card* c = go().getComponent<Card>())
        if (eng::Image* img = c->card_image.get()) img->raycastTarget = on;
}

void Draggable::GrowCard() {
    if (MoveObject* mo = MoveObject::instance.get())
        mo->RunScaleAnimation(go().ref(), {kGrowScale, kGrowScale, kGrowScale}, kGrowSeconds, 0.f);
}

void Draggable::ShrinkCard() {
    if (MoveObject* mo = MoveObject::instance.get()) mo->RunScaleAnimation(go().ref(), {1, 1, 1}, kGrowSeconds, 0.f);
}

void Draggable::OnBeginDrag(eng::PointerEventData&) {
    dragging_ = true;
    // A target left from an earlier drag would otherwise count as this drag's drop.
    draggableParent = nullptr;
    // Read before the reparenting below, which gives the card a different index.
    siblingIndex = go().siblingIndex();
    if (GameObject* hand = GameObject::find("HandCards")) {
        go().setParent(hand);
        go().setAsLastSibling();
    }
    // With its picture out of the hit test, the pointer can reach the drop zone under the card;
    // OnEndDrag turns it on again.
    setPictureHits(false);
    // The row closes up at once where the card was.
    if (User* u = User::instance) u->rebuildHand();
    GrowCard();
    play(Enums::Sound::CardGroup);
}

void Draggable::OnDrag(eng::PointerEventData& eventData) {
    go().setPosition({eventData.position.x, eventData.position.y, go().position().z});
}

void Draggable::OnEndDrag(eng::PointerEventData&) {
    dragging_ = false;
    play(Enums::Sound::CardPut);
    User* user = User::instance;
    Card* card = go().getComponent<Card>();
    BoardManager* bm = BoardManager::instance;
    GameObject* target = draggableParent.get();
    bool onDiscard = target && bm && target == bm->discardTransform.get();

    // A discard also waits for a card still flying to or from the hand.
    if (onDiscard && user && card && user->canDiscardCard && !user->cardInFlight()) {
        // The selection is reduced to the dragged card before OnDiscardCard runs.
        user->removeAllSelectedCards();
        user->addSelectedCards(card);
        ShrinkCard();
        user->OnDiscardCard();
    } else {
        // A refused discard leaves group null, so the card goes home just like one dropped on
        // nothing.
        CardGroup* group = (target && !onDiscard) ? target->getComponent<CardGroup>() : nullptr;
        if (canDrop() && group) {
            go().setParent(target);
            group->addCard(card);
        } else if (GameObject* home = parentToReturnTo.get()) {
            go().setParent(home);
            go().setSiblingIndex(siblingIndex);
        }
        if (user) user->removeAllSelectedCards();
        ShrinkCard();
    }
    if (GameObject* home = parentToReturnTo.get())
        if (auto* l = home->getComponent<eng::HorizontalLayout>()) l->rebuild();
    if (user) user->rebuildHand();
    setPictureHits(true);
}
