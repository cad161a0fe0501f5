/*
 * Runs the closed stock: shows its picture after a delay and hands out the values of the dealer's
 * deck. The plain drawCard() takes a value and keeps the picture in step with the deck; the seat's
 * version first asks whether the dealer has finished the waste card, then draws and plays the
 * matching move on the table's round.
 */
#include "table/Stock.h"

#include "engine/Log.h"
#include "engine/Ui.h"
#include "engine/Required.h"
#include "table/BoardManager.h"
#include "table/CardModel.h"
#include "table/Dealer.h"

void Stock::awake() { instance = this; }

void Stock::onDestroy() {
    // Clears the pointer only if it is still this object's, so a Stock created later keeps its
    // place.
    if (instance == this) instance = nullptr;
}

void Stock::start() { startCoroutine(showWhenReady()); }

eng::Co Stock::showWhenReady() {
    // The picture and its counter wait until the card model has read the
    // themed back.
    if (eng::GameObject* s = stock.get()) s->setActive(false);
    co_await eng::WaitForSecondsRealtime(1.0);
    // Fetched again after the wait, during which the picture may have been destroyed.
    eng::GameObject* s = stock.get();
    if (!s) co_return;
    if (auto* img = s->getComponent<eng::Image>())
        if (CardModel::instance) img->sprite = CardModel::instance->getCardBack();
    // A stock emptied meanwhile stays hidden.
    Dealer* d = Dealer::instance;
    if (d && d->deck && !d->deck->hasCardValues()) co_return;
    s->setActive(true);
}

CardValueRef Stock::drawCard() {
    Dealer* d = Dealer::instance;
    if (!d || !d->deck || !d->deck->hasCardValues()) {
        eng::Log::error("No More Cards");
        if (eng::GameObject* s = stock.get()) s->setActive(false);
        return nullptr;
    }
    CardValueRef cv = d->deck->dealCardValue();
    // Tested again after dealing, so the picture goes with the last card and not at the next
    // failed draw.
    if (!d->deck->hasCardValues())
        if (eng::GameObject* s = stock.get()) s->setActive(false);
    return cv;
}

CardValueRef Stock::drawCard(int seat) {
    Dealer* d = Dealer::instance;
    BoardManager* bm = BoardManager::instance;
    // Refused before any card leaves the deck, so nothing has to be put back. The caller gets
    // nullptr here just as for an empty stock.
    if (d && bm && bm->round && !d->wasteDealt()) {
        eng::Log::warning("Draw refused: the dealer is still turning the first waste card");
        return nullptr;
    }
    CardValueRef cv = drawCard();
    if (!bm || !cv) return cv;
    // The card the dealer is turning onto the waste pile lies there already
    // in the round.
    const auto& waste = bm->round ? bm->round->waste() : std::vector<CardValue>{};
    // The round already counts this card as waste, so taking it has to be played as a waste draw,
    // although it came out of the deck. If 7S is being turned and the seat draws 7S, drawWaste is
    // played and the dealer is told that the card is gone.
    if (d && d->turningWasteCard() && !waste.empty() && waste.back().equals(*cv)) {
        bm->play(rules::Move::drawWaste(seat));
        d->turnedCardTaken();
    } else {
        bm->play(rules::Move::drawStock(seat));
    }
    return cv;
}

void Stock::requiredReferences(eng::RequiredRefs& r) {
    r("stock", stock);
}
