/*
 * Keeps the open pile as two parallel lists, the values and their card objects, which grow in
 * addCard() and shrink in drawCard(). The seat's versions also play the move on the table's round,
 * and throwCard() records the throw and announces it. When the joker is chosen, cards already on
 * the pile are marked and redrawn.
 */
#include "table/Waste.h"

#include "engine/Log.h"
#include "engine/Required.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"

void Waste::awake() { instance = this; }

void Waste::onDestroy() {
    if (instance == this) instance = nullptr;
}

void Waste::onEnable() {
    Dealer::OnJokerSelected->subscribe(this, [this](CardValueRef cv) { onJokerSelected(std::move(cv)); });
}


void Waste::addCard(CardValueRef cardValue) {
    if (!cardValue) return;
    wastePile.push_back(cardValue);
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) {
        // An empty reference stands in for the missing object. Without it the lists would differ
        // in length and removeCard() would later take the object of another value.
        wastePileObjects.emplace_back();
        return;
    }
    eng::GameObject* g = eng::GameObject::instantiate(*d->cardPrefab, wastePileTransform.get());
    g->localPosition = {};
    Card* c = g->getComponent<Card>();
    if (c) {
        c->cardValue = cardValue;
        c->isFaceUp = true;
        c->ViewCard();
        c->setClickable(false);
        c->setDraggable(false);
    }
    wastePileObjects.emplace_back(c);
}

void Waste::throwCard(CardValueRef cardValue, int playerID) {
    if (!cardValue) return;
    // The round gets the discard before the pile and the listeners do, so a listener of cardThrown
    // finds the round already past it.
    if (BoardManager* bm = BoardManager::instance; bm && bm->round && bm->round->winner() != playerID)
        bm->play(rules::Move::discard(playerID, *cardValue));
    addCard(cardValue);
    thrown.emplace_back(cardValue, playerID);
    // A copy, because another throw can make the vector reallocate, which would leave a reference
    // into it dangling.
    const Move m = thrown.back();  // a listener may throw again
    cardThrown.raise(m);
}

CardValueRef Waste::getCardValue() const { return wastePile.empty() ? nullptr : wastePile.back(); }

CardValueRef Waste::drawCard() {
    if (wastePile.empty()) {
        eng::Log::error("No More Cards");
        return nullptr;
    }
    CardValueRef top = wastePile.back();
    wastePile.pop_back();
    removeCard();
    return top;
}

CardValueRef Waste::drawCard(int seat) {
    CardValueRef cv = drawCard();
    // An empty pile gives nullptr and plays no move.
    if (BoardManager* bm = BoardManager::instance; bm && cv) bm->play(rules::Move::drawWaste(seat));
    return cv;
}

void Waste::removeCard() {
    if (wastePileObjects.empty()) return;
    eng::Ref<Card> top = wastePileObjects.back();
    wastePileObjects.pop_back();
    if (Card* c = top.get()) {
        c->go().setActive(false);  // off the pile at once; the object goes at the end of the frame
        eng::GameObject::destroy(c->gameObject());
    }
}

void Waste::onJokerSelected(CardValueRef cv) {
    if (!cv) return;
    // Only the rank counts: a chosen 7 marks each 7 here, whatever its suit. The values get a pass
    // of their own because some may have no card object.
    for (auto& v : wastePile)
        if (v && v->rank == cv->rank) v->setJoker(true);
    for (auto& r : wastePileObjects) {
        Card* c = r.get();
        if (!c || !c->cardValue || c->cardValue->rank != cv->rank) continue;
        c->cardValue->setJoker(true);
        // A card already on show needs redrawing for its mark to appear.
        c->ViewCard();
    }
}

void Waste::requiredReferences(eng::RequiredRefs& r) {
    r("wastePileTransform", wastePileTransform);
}
