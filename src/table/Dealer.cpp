/*
 * Plays a round's deal as a chain of coroutines over one shared stock. DistributeToAll fixes the
 * stock and the list of receiving seats, then dealCards hands out the values one flight at a time,
 * turns the first waste card and cuts the wild joker. Each step takes the next value from the
 * front of the stock, so their order decides which card ends up where. The flying cards are
 * throwaway pictures; the values reach hands, waste pile and indicator separately, so a missing
 * picture or target changes only what is seen. Objects needed after a wait are held by reference
 * or looked up again.
 */
#include "table/Dealer.h"

#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Required.h"
#include "motion/MoveObject.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/CardModel.h"
#include "table/MathUtil.h"
#include "table/Seat.h"
#include "table/Stock.h"
#include "table/Waste.h"
#include "ui/SoundManager.h"

using eng::GameObject;
using eng::Vec3;

namespace {

constexpr int kCardsPerHand = 13;

void play(Enums::Sound s) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->Play(s);
}

}  // namespace

// The stock is held by a unique_ptr, so a copy needs a Deck of its own. The state of a running
// deal (the seat list, the waste flags and dealDone) is not copied and starts at its defaults.
Dealer::Dealer(const Dealer& o)
    : eng::ComponentOf<Dealer>(o),
      deck(o.deck ? std::make_unique<Deck>(*o.deck) : nullptr),
      deckCount(o.deckCount),
      deckTransform(o.deckTransform),
      cardsCounter(o.cardsCounter),
      cardPrefab(o.cardPrefab),
      joker(o.joker),
      jokerTrans(o.jokerTrans),
      deckObjects(o.deckObjects) {}

void Dealer::awake() {
    instance = this;
    if (Card* j = joker.get()) j->go().setActive(false);
    // The callback goes through the static instance and captures no dealer, so a count reported
    // after the dealer is gone is simply dropped.
    Deck::onCountChanged = [](int n) {
        if (Dealer::instance) Dealer::instance->showCount(n);
    };
}

void Dealer::onDestroy() {
    // A newer dealer may have installed itself already; its pointer and its callback must then
    // stay.
    if (instance == this) {
        instance = nullptr;
        Deck::onCountChanged = nullptr;
    }
}

Seat* Dealer::seatAt(int seat) {
    BoardManager* bm = BoardManager::instance;
    return bm ? bm->seatAt(seat) : nullptr;
}

void Dealer::showCount(int n) {
    if (eng::Text* t = cardsCounter.get()) t->text = std::to_string(n);
}

void Dealer::DistributeToAll() {
    dealDone = false;
    wasteDealt_ = false;
    turnedCardTaken_ = false;
    // The table's round deals; the stock shows its shoe and the flights
    // below play its cards in the order it dealt them.
    dealtTo_.clear();
    if (BoardManager* bm = BoardManager::instance) {
        const rules::Round& r = bm->dealRound(deckCount, dealerPlyayerId);
        deck = std::make_unique<Deck>(r.shoe());
        // Only deals to a seat are kept, one entry per card, so that dealCards can pair the nth
        // entry with the nth value of the shoe.
        for (const rules::RoundEvent& e : bm->round->takeEvents())
            if (e.kind == rules::EventKind::Dealt && e.seat > 0) dealtTo_.push_back(e.seat);
    } else {
        // Without a board manager the dealer shuffles a shoe itself and goes round the table
        // thirteen times, beginning after the dealer's seat: four seats give 13 * 4 = 52 entries.
        deck = std::make_unique<Deck>(deckCount);
        for (int round = 0; round < kCardsPerHand; ++round)
            for (int i = 0, seat = MathUtil::getNextPlayerId(dealerPlyayerId); i < BoardManager::seats(); ++i) {
                dealtTo_.push_back(seat);
                seat = MathUtil::getNextPlayerId(seat);
            }
    }
    // Building a Deck reports no count, so the label is set here; from then on each dealt value
    // updates it.
    showCount(deck->getDeckCount());
    startCoroutine(dealCards());
}

eng::Co Dealer::dealCards() {
    co_await eng::WaitForSeconds(1.5);
    // A copy is walked, because DistributeToAll clears and refills dealtTo_ and may do so while
    // this coroutine is waiting.
    const std::vector<int> order = dealtTo_;
    for (int seat : order) {
        // The value joins the hand before its flight starts. With an empty stock the error is
        // logged and the flight still plays, so the deal runs to its end.
        CardValueRef cv = deck ? deck->dealCardValue() : nullptr;
        if (!cv) {
            eng::Log::error("No card left to deal to seat " + std::to_string(seat));
        } else if (Seat* s = seatAt(seat)) {
            s->addCard(cv);
        }
        co_await showAnimation(seat);
        play(Enums::Sound::CardDeal);
    }
    // Listeners are told before the waste card and the joker are dealt; wasteDealt() stays false
    // until the waste card has landed.
    OnCardDealt->raise();
    co_await eng::WaitForSeconds(0.5);
    co_await dealToWaste();
    co_await choosJoker();
    dealDone = true;
}

eng::Co Dealer::showAnimation(int playerID) {
    Seat* seat = seatAt(playerID);
    GameObject* target = seat ? seat->handObject() : nullptr;
    GameObject* flying = createCard();
    if (!flying) co_return;
    // Either object can be destroyed during the flight, so both are held as references and read
    // again after it.
    eng::Ref<GameObject> flyRef(flying);
    eng::Ref<GameObject> targetRef(target);
    if (target && MoveObject::instance) {
        co_await MoveObject::instance->TranslateDealerCardTo(flyRef, target->position(), 0.075f,
                                                             MoveObject::MoveType::Time);
    } else {
        // As long as the flight would have taken, so the deal keeps its pace: 52 cards take about
        // 3.9 seconds of flights either way.
        co_await eng::WaitForSeconds(0.075);
    }
    if (GameObject* f = flyRef.get()) {
        if (GameObject* t = targetRef.get()) {
            f->ignoreLayout = true;  // a picture only: it must not take a place in the hand's row
            f->setParent(t);
        }
        GameObject::destroy(f);
    }
}

GameObject* Dealer::createCard() {
    if (!cardPrefab) return nullptr;
    GameObject* parent = deckTransform.get();
    GameObject* g = GameObject::instantiate(*cardPrefab, parent);
    if (Card* c = g->getComponent<Card>()) {
        if (eng::Image* img = c->card_image.get())
            img->sprite = CardModel::instance ? CardModel::instance->getCardBack() : nullptr;
        // A flying picture takes no clicks or drags.
        c->setClickable(false);
        c->setDraggable(false);
    }
    g->localPosition = {};
    g->localScale = {1, 1, 0};
    return g;
}

eng::Co Dealer::dealToWaste() {
    // A count and not a flag: if two turns overlap, turningWasteCard() stays true until the last
    // one has landed.
    ++turningWaste_;
    GameObject* flying = createCard();
    eng::Ref<GameObject> flyRef(flying);
    MoveObject* mo = MoveObject::instance.get();
    Waste* waste = Waste::instance;
    if (flying && mo && waste && waste->wastePileTransform) {
        startCoroutine(mo->Rotation(flyRef, {0, 180, 0}, 0.4f));
        co_await mo->TranslateTo2(flyRef, waste->wastePileTransform->position(), 0.45f, MoveObject::MoveType::Time);
    } else {
        co_await eng::WaitForSeconds(0.45);
    }
    if (GameObject* f = flyRef.get()) {
        // The picture is hidden at once because the object itself lives on for another half
        // second.
        if (Card* c = f->getComponent<Card>())
            if (eng::Image* img = c->card_image.get()) img->setEnabled(false);
        GameObject::destroy(f, 0.5f);
    }
    --turningWaste_;
    // The value leaves the stock only on landing. A seat that draws during the flight therefore
    // gets the top card, and the one beneath it is turned here.
    CardValueRef cv = deck ? deck->dealCardValue() : nullptr;
    if (!cv)
        eng::Log::error("No card left to turn onto the waste pile");
    else if (Waste* w = Waste::instance)
        w->addCard(cv);
    wasteDealt_ = true;
    // The exchange clears the mark even when no card was left, so it cannot carry over to a later
    // turn; the round turns a card only if the table did.
    if (std::exchange(turnedCardTaken_, false) && cv)
        if (BoardManager* bm = BoardManager::instance; bm && bm->round) bm->round->turnUp();
    play(Enums::Sound::CardFlick);
}

eng::Co Dealer::choosJoker() {
    if (!deck) co_return;
    CardValueRef cv = deck->dealCardValue();
    // Only printed jokers are jokers before the cut. A stock of nothing but
    // printed jokers has no rank to cut: give up after one pass.
    int tries = deck->getDeckCount() + 1;
    // With just two printed jokers left, the first deal leaves one, so tries is 2. Each joker goes
    // back to the bottom once, the loop stops with a joker in hand, and the check below returns
    // that one too and gives up.
    while (cv && cv->isJoker() && tries-- > 0) {
        deck->addToBottom(cv);
        eng::Log::info("<color=red>Joker Was Selected As Joker</color>");
        cv = deck->dealCardValue();
    }
    if (cv && cv->isJoker()) {
        deck->addToBottom(cv);
        cv = nullptr;
    }
    if (!cv) {
        // Ending here skips the joker's announcement, yet dealCards still goes on to set dealDone.
        eng::Log::error("No card could be cut as the wild joker");
        co_return;
    }

    GameObject* flying = createCard();
    eng::Ref<GameObject> flyRef(flying);
    MoveObject* mo = MoveObject::instance.get();
    Card* ind = joker.get();
    eng::Routine toRest;  // the indicator's flight to its resting place
    if (flying && mo && ind) {
        startCoroutine(mo->Rotation(flyRef, {0, -180, 0}, 0.4f));
        co_await mo->TranslateTo2(flyRef, ind->go().position(), 0.45f, MoveObject::MoveType::Time);
    } else {
        co_await eng::WaitForSeconds(0.45);
    }
    if (GameObject* f = flyRef.get()) {
        if (Card* c = f->getComponent<Card>())
            if (eng::Image* img = c->card_image.get()) img->setEnabled(false);
        GameObject::destroy(f, 0.5f);
    }

    // The values are marked before the indicator is drawn, because ViewCard shows the joker mark
    // according to the value.
    markJokers(cv);
    // Read again after the flight; the pointer taken before the wait may no longer hold.
    if (Card* j = joker.get()) {
        j->cardValue = cv;
        j->isFaceUp = true;
        j->ViewCard();
        j->go().setActive(true);
        j->setClickable(false);
        j->setDraggable(false);
        mo = MoveObject::instance.get();
        if (mo && jokerTrans) {
            eng::Ref<GameObject> jRef(j->gameObject());
            startCoroutine(mo->Rotation(jRef, jokerTrans->localEulerAngles(), 0.4f));
            play(Enums::Sound::CardFlick);
            // Started but not awaited, so the announcement goes out while the indicator is still
            // moving; the routine is kept to be awaited at the end.
            toRest = startCoroutine(mo->TranslateTo2(jRef, jokerTrans->position(), 0.45f, MoveObject::MoveType::Time));
        } else {
            play(Enums::Sound::CardFlick);
        }
    }
    OnJokerSelected->raise(cv);
    co_await eng::WaitForEndOfFrame{};
    // The cut ends when the indicator lies in its place.
    if (!toRest.done()) co_await toRest;
}

void Dealer::markJokers(const CardValueRef& cut) {
    BoardManager* bm = BoardManager::instance;
    const rules::Round* r = bm ? bm->round.get() : nullptr;
    // With no round to ask, the rank decides: a cut 7 makes every 7 a joker, and values that are
    // jokers already stay so.
    if (r && !r->cutCard().equals(*cut)) r = nullptr;  // a shoe the round did not deal
    auto mark = [&](const CardValueRef& v) {
        if (v) v->setJoker(r ? r->isJoker(*v) : v->isJoker() || v->rank == cut->rank);
    };
    // The cut card has been taken from the stock, so the lists below do not reach it.
    mark(cut);
    if (deck)
        for (const CardValueRef& v : deck->cardValuesList) mark(v);
    if (Waste* w = Waste::instance)
        for (const CardValueRef& v : w->wastePile) mark(v);
    for (int s = 1; s <= BoardManager::seats(); ++s)
        if (Seat* seat = seatAt(s))
            for (const auto& c : seat->handCards())
                if (c) mark(c->cardValue);
}

void Dealer::restoreStockCards() {
    play(Enums::Sound::CardShuffleCut);
    if (!deck) deck = std::make_unique<Deck>(0);
    // Only an empty stock is refilled; while it still holds cards, the waste pile stays as it is.
    if (deck->hasCardValues()) return;
    Waste* waste = Waste::instance;
    while (waste && !waste->wastePile.empty()) {
        CardValueRef cv = waste->drawCard();
        // Stops the loop if the pile yields no card, since it might otherwise never become empty.
        if (!cv) break;
        // A pile read from the top as C, B, A becomes a stock of C, B, A: C is turned again at
        // once and B is the next card to draw.
        deck->addToBottom(cv);
    }
    // addToBottom does not report the count, so the label is set by hand before the turn takes a
    // card off again.
    showCount(deck->getDeckCount());
    startCoroutine(dealToWaste());
    if (Stock* s = Stock::instance)
        if (GameObject* pic = s->stock.get()) pic->setActive(true);
}

void Dealer::CreateStockDeck() {
    deck = std::make_unique<Deck>(deckCount);
    showCount(deck->getDeckCount());
    for (auto& r : deckObjects)
        if (Card* c = r.get()) GameObject::destroy(c->gameObject());
    deckObjects.clear();
    if (!cardPrefab) return;
    // This empties the stock: the values move into the card objects. Two decks give 108 cards, and
    // the stock holds none afterwards.
    while (deck->hasCardValues()) {
        CardValueRef cv = deck->dealCardValue();
        GameObject* g = GameObject::instantiate(*cardPrefab, deckTransform.get());
        if (Card* c = g->getComponent<Card>()) {
            c->cardValue = cv;
            c->ViewCard();
            deckObjects.emplace_back(c);
        }
    }
}

void Dealer::requiredReferences(eng::RequiredRefs& r) {
    r("deckTransform", deckTransform)("cardsCounter", cardsCounter)("cardPrefab", cardPrefab);
    r("joker", joker)("jokerTrans", jokerTrans);
}
