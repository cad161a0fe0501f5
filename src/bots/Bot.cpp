/*
 * Plays a bot's seat: the policy decides, and this code shows it the table and turns its answers
 * into moving cards. view() builds that picture from cardsObj and the board, observe() hands it
 * over, and cardOf() leads from the policy's records back to card objects. TurnHandler runs a turn
 * as a coroutine: draw, wait until the policy has placed the card, discard unless the points are
 * zero, then end or declare. canDrawCard and canDiscardCard allow one draw and one discard in a
 * turn. Changes in the grouping reach the screen later, in lateUpdate, through syncDisplay.
 */
#include "bots/Bot.h"

#include <algorithm>
#include <functional>

#include "art/TableArt.h"
#include "bots/BotCardGroup.h"
#include "core/Enums.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Required.h"
#include "engine/Time.h"
#include "motion/MoveObject.h"
#include "online/UserDP.h"
#include "rules/TableConfig.h"
#include "ui/SoundManager.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/Stock.h"
#include "table/Waste.h"

using eng::GameObject;
using eng::Ref;

namespace {

constexpr float kSelectRaise = 40.f;
constexpr float kDrawWait = 0.7f;
constexpr float kFlightSeconds = 0.3f;

// Coins per point of the running table (the default table's when none runs).
int stakeOfTable() {
    const BoardManager* bm = BoardManager::instance;
    return bm ? bm->table.stake : rules::TableConfig{}.stake;
}

void playSound(Enums::Sound s) { SoundManager::PlayEffect(s); }

void setActive(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

void rebuildLayout(GameObject* g) {
    if (!g) return;
    if (auto* l = g->getComponent<eng::HorizontalLayout>()) l->rebuild();
}

// Whether the frame's layout pass lays the row out.
void layOutEachFrame(GameObject* g, bool on) {
    if (!g) return;
    if (auto* l = g->getComponent<eng::HorizontalLayout>(); l && l->enabled() != on) l->setEnabled(on);
}

// Moves an object to a world position over `seconds`, through the scene's
// MoveObject when there is one.
eng::Co flyTo(Ref<GameObject> g, eng::Vec3 p, float seconds) {
    if (MoveObject* m = MoveObject::instance.get()) {
        co_await m->TranslateTo2(g, p, seconds, MoveObject::MoveType::Time);
        co_return;
    }
    // Without a mover the object waits out the same time and then jumps, so a caller's timing
    // stays the same either way.
    co_await eng::WaitForSeconds(seconds);
    if (GameObject* o = g.get()) o->setPosition(p);
}

}  // namespace

// The template is built on the first call and shared by the bots that have no groupPrefab of their
// own. With a spacing of -52, a card 90 wide moves the row on by 38, so three such cards take 90 +
// 2 * 38 = 166.
std::shared_ptr<GameObject> Bot::makeGroupTemplate() {
    static std::shared_ptr<GameObject> tmpl = [] {
        auto root = GameObject::createTemplate(kGroupObjectName);
        root->size = {90, 126};
        auto* layout = root->addComponent<eng::HorizontalLayout>();
        layout->spacing = -52;  // cards overlap, the corner index stays visible
        layout->fitWidth = true;
        GameObject* stripe = GameObject::create("Stripe", root.get());
        stripe->ignoreLayout = true;
        stripe->size = {90, 8};
        stripe->localPosition = {0, -70, 0};
        auto* img = stripe->addComponent<eng::Image>();
        img->sprite = art::whitePixel();
        img->raycastTarget = false;
        return root;
    }();
    return tmpl;
}

// ---------------------------------------------------------------- lifecycle

Bot::~Bot() = default;

// Gives the policy its random numbers, frame count, log and selection display, so that it needs no
// engine calls for them. The two selection hooks capture this and must not be called after the bot
// is gone.
void Bot::hookPolicy() {
    StandardPolicy::Hooks& h = policy().hooks;
    h.range = [](int lo, int hi) { return eng::Random::range(lo, hi); };
    h.frame = [] { return static_cast<long>(eng::Time::frameCount()); };
    h.log = [](const std::string& line) { eng::Log::info(line); };
    h.warn = [](const std::string& line) { eng::Log::warning(line); };
    h.logWanted = [] { return eng::Log::wanted(); };
    // Only the picture inside the card is raised; the card object keeps its place, so the row's
    // layout does not undo the raise.
    h.selected = [this](const HandCard* rec) {
        if (Card* c = cardOf(rec))
            if (eng::Image* img = c->card_image.get()) img->go().localPosition = {0, kSelectRaise, 0};
    };
    h.selectionCleared = [this] { ShowCards(); };
}

void Bot::awake() {
    if (!groupPrefab) groupPrefab = makeGroupTemplate();
    hookPolicy();
    if (eng::Text* t = pointsText.get()) t->go().setActive(false);
    // While the hand is not revealed, its row is laid out only by the explicit rebuild calls of
    // syncDisplay and flushLayout, not in every frame.
    layOutEachFrame(handCard.get(), handRevealed_);
}

void Bot::onEnable() {
    Dealer::OnCardDealt->subscribe(this, [this] { OnCardDealt(); });
    Dealer::OnJokerSelected->subscribe(this, [this](CardValueRef cv) { OnJokerSelected(std::move(cv)); });
}

void Bot::start() { setActive(turnStatus, false); }

void Bot::updatePlayer(const std::string& name, int dp) {
    playerName = name;
    if (eng::Text* t = playerNameText.get()) t->text = name;
    if (eng::Image* img = playerImage.get()) img->sprite = UserDP::avatarSprite(dp);
}

eng::Sprite Bot::seatPicture() const { return playerImage ? playerImage->sprite : nullptr; }

GameObject* Bot::revealHand() {
    GameObject* hand = handCard.get();
    if (hand) {
        if (auto* cg = hand->getComponent<eng::CanvasGroup>()) cg->alpha = 1;
        // The groups of a bot's overlapping cards read apart with a gap.
        if (auto* l = hand->getComponent<eng::HorizontalLayout>()) l->spacing = std::max(l->spacing, 28.f);
        // Every row under the hand, views of groups long gone included: an
        // empty one that is still active then shrinks to nothing, as it would
        // had it been laid out all along.
        handRevealed_ = true;
        layOutEachFrame(hand, true);
        for (const auto& ch : hand->children()) layOutEachFrame(ch.get(), true);
    }
    return hand;
}

// The policy observes first, so that it settles on the cards held now and not on those of its last
// look. The text is refreshed afterwards because settling may change the points.
int Bot::settlePoints(bool winner) {
    observe();
    const int p = policy().settlePoints(winner);
    showPoints();
    return p;
}

std::vector<std::vector<const Card*>> Bot::shownGroups() const {
    // Every child object of the hand that holds cards, with its cards in
    // display order.
    std::vector<std::vector<const Card*>> out;
    const GameObject* hand = handCard.get();
    if (!hand) return out;
    for (const auto& ch : hand->children()) {
        // A card lying directly under the hand, not yet moved into a group's view, is skipped here
        // and so belongs to no shown group.
        if (ch->destroyed() || !ch->activeSelf() || ch->getComponent<Card>()) continue;
        std::vector<const Card*> g;
        for (const auto& cc : ch->children())
            if (const Card* c = cc->getComponent<Card>(); c && c->cardValue && !cc->destroyed()) g.push_back(c);
        if (!g.empty()) out.push_back(std::move(g));
    }
    return out;
}

void Bot::Reset() {
    // The views are hidden while the policy still lists their groups, hence before its Reset. They
    // stay in views_, and syncDisplay shows one again when its record comes back into use.
    for (BotCardGroup* g : policy().shownRecords())
        if (GameObject* v = viewOf(g)) v->setActive(false);
    policy().Reset();
    myHand.clear();
    // This only drops the references; the card objects themselves are not destroyed here.
    cardsObj.clear();
    canDrawCard = false;
    canDiscardCard = false;
    drewInRound_ = false;
}

// ---------------------------------------------------------------- the policy's view

rules::SeatView Bot::view() const {
    // The table as it stands now, as this seat may see it.
    rules::SeatView v;
    const BoardManager* bm = BoardManager::instance;
    v.seat = playerID;
    v.seats = bm ? static_cast<int>(bm->Players.size()) : 0;
    v.turn = bm ? bm->currentTurn : 0;
    // Derived from the two flags: before the draw they are true/false, after it false/true, and
    // once the discard has begun both are false. The view is therefore false in DrawACard and true
    // in DiscardACard while it is this seat's turn.
    v.drewThisTurn = v.turn == playerID && !canDrawCard && canDiscardCard;
    v.hasDrawn = drewInRound_;
    v.declared = bm && bm->isDecalred;
    v.stake = stakeOfTable();
    v.dropAllowed = bm && bm->table.dropAllowed;
    // The hand is listed in the order of cardsObj, and cardOf relies on that order to turn a
    // position in the policy's hand back into a card object.
    for (const auto& r : cardsObj)
        if (const Card* c = r.get(); c && c->cardValue) v.hand.push_back(*c->cardValue);
    if (const Waste* w = Waste::instance) {
        if (CardValueRef top = w->getCardValue()) v.wasteTop = *top;
        for (const Move& m : w->thrown)
            if (m.cardValue) v.thrown.push_back({m.playerID, *m.cardValue});
    }
    if (const Dealer* d = Dealer::instance) {
        if (d->deck) v.stockSize = d->deck->cardValuesList.size();
        // The cut card is passed on only once its value is marked as a joker; until then the view
        // keeps its default cut card and wild rank.
        if (const Card* cut = d->joker.get(); cut && cut->cardValue && cut->cardValue->isJoker()) {
            v.cutCard = *cut->cardValue;
            v.wildRank = v.cutCard.rank;
        }
    }
    // Seats are numbered from 1, so seat s stands at index s - 1 of handSizes and left. Without a
    // board v.seats is 0 and the loop never touches bm.
    for (int s = 1; s <= v.seats; ++s) {
        const Seat* seat = bm->seatAt(s);
        v.handSizes.push_back(seat ? static_cast<int>(seat->handCards().size()) : 0);
        v.left.push_back(bm->hasLeftRound(s));
    }
    return v;
}

// The policy's index is used directly on cardsObj, so it holds only while both list the same cards
// in the same order: after adding or removing a card, call observe() before asking here. A record
// the policy does not know, or an index past the end, gives null.
Card* Bot::cardOf(const HandCard* rec) const {
    const int i = policy().indexOf(rec);
    return i >= 0 && static_cast<size_t>(i) < cardsObj.size() ? cardsObj[static_cast<size_t>(i)].get() : nullptr;
}

void Bot::observe() {
    policy().observe(view());
    showPoints();
}

void Bot::showPoints() {
    if (eng::Text* t = pointsText.get()) t->text = std::to_string(policy().points);
}

void Bot::CalculatePoints() {
    policy().CalculatePoints();
    showPoints();
}

// ---------------------------------------------------------------- cards

void Bot::addCard(CardValueRef cardValue) {
    if (!cardValue) return;
    // The value is kept even when no card object can be made below. Otherwise the card takes the
    // same reference, which is how removeCard finds the entry again.
    myHand.push_back(cardValue);
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) return;
    GameObject* g = GameObject::instantiate(*d->cardPrefab, handCard.get());
    g->localPosition = {};
    Card* c = g->getComponent<Card>();
    if (!c) return;
    c->cardValue = std::move(cardValue);
    c->setDraggable(false);
    cardsObj.emplace_back(c);
}

// Takes over a card object that already exists, as after a draw. Only cardsObj grows; myHand is
// left as it was.
void Bot::addCard(Card* card) {
    if (!card) return;
    cardsObj.emplace_back(card);
    card->go().setParent(handCard.get(), false);
    card->isFaceUp = true;
    card->setDraggable(false);
    card->ViewCard();
}

void Bot::removeCard(Card* g) {
    if (!g) return;
    // Dead references are swept out along with the card, so cardsObj holds only live cards
    // afterwards.
    std::erase_if(cardsObj, [&](const Ref<Card>& c) { return !c || c.get() == g; });
    if (g->cardValue) {
        auto it = std::find(myHand.begin(), myHand.end(), g->cardValue);
        // A card that came through the other addCard has no entry in myHand, so finding none is
        // normal.
        if (it != myHand.end()) myHand.erase(it);
    }
    GameObject::destroy(g->gameObject());
}

void Bot::ShowCards() {
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c) continue;
        c->isFaceUp = true;
        c->ViewCard();
        c->setClickable(false);
    }
}

void Bot::View() {
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c) continue;
        c->isFaceUp = true;
        c->ViewCard();
    }
    ShowCards();
}

// Marks every held card of the cut card's rank: with a cut 7, each 7 in the hand becomes a joker
// whatever its suit. The policy observes only after the marking, since the view copies the values.
// A hand without that rank is left alone.
void Bot::OnJokerSelected(CardValueRef cardValue) {
    if (!cardValue) return;
    int marked = 0;
    for (const auto& v : myHand)
        if (v && v->rank == cardValue->rank) {
            v->setJoker(true);
            ++marked;
        }
    if (marked == 0) return;
    // This pass goes through the cards themselves and so also reaches a value that is on a card
    // but not in myHand.
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && c->cardValue && c->cardValue->rank == cardValue->rank) c->cardValue->setJoker(true);
    observe();
    View();
}

// ---------------------------------------------------------------- display

GameObject* Bot::viewOf(const BotCardGroup* g) const {
    for (const auto& [grp, v] : views_)
        if (grp == g) return v.get();
    return nullptr;
}

void Bot::flushLayout() { rebuildLayout(handCard.get()); }

// However often the policy regroups within a frame, the change is taken once here and the display
// is brought up to date in a single pass.
void Bot::lateUpdate() {
    if (policy().takeDisplayChanged()) syncDisplay();
}

bool Bot::frameWorkIdle() const { return !policy().displayPending(); }

// Brings the row of views in line with the policy's groups and touches only what differs. Each
// group that is not removed gets its view, made once and found again by the record's address; then
// its cards are moved in and ordered, the stripe is coloured and sized, and the views are put in
// order. It can be run again at no harm: a row that already matches keeps its parents and order.
void Bot::syncDisplay() {
    GameObject* hand = handCard.get();
    if (!hand || !groupPrefab) return;
    GameObject* previous = nullptr;
    bool inOrder = true;
    for (BotCardGroup* g : policy().shownRecords()) {
        GameObject* v = viewOf(g);
        // The view of a removed group is hidden, not destroyed. Cards still under it move out when
        // the pass reaches the groups that now hold them.
        if (g->isRemoved()) {
            if (v && v->activeSelf()) v->setActive(false);
            continue;
        }
        if (!v) {
            v = GameObject::instantiate(*groupPrefab, hand);
            layOutEachFrame(v, handRevealed_);
            views_.emplace_back(g, v->ref());
        } else if (v->parent() != hand) {
            v->setParent(hand, false);
        }
        if (!v->activeSelf()) v->setActive(true);
        // The views stand in the groups' display order.
        if (previous && inOrder && v->siblingIndex() < previous->siblingIndex()) inOrder = false;
        previous = v;
        // The cards, in the classification's order.
        const auto& cards = g->displayCards();
        // k counts the expected cards met in order; the stripe is no card and is passed over. For
        // cards A B C, the children A C B match A, fail at C, then match B, so k ends at 2 and the
        // order is rebuilt below.
        size_t k = 0;
        bool cardsInOrder = true;
        for (const auto& ch : v->children()) {
            if (k < cards.size() && cardOf(cards[k]) && ch.get() == cardOf(cards[k])->gameObject())
                ++k;
            else if (ch->getComponent<Card>())
                cardsInOrder = false;
        }
        // The member serves as a buffer that keeps its capacity between passes, so its content
        // means nothing outside this loop.
        std::vector<Card*>& shown = shown_;
        shown.clear();
        for (const HandCard* rec : cards)
            if (Card* c = cardOf(rec)) shown.push_back(c);
        for (Card* c : shown) {
            if (c->go().parent() != v) {
                c->go().setParent(v, false);
                cardsInOrder = false;
            }
            if (c->groupParent.get() != v) c->saveGroupParent(v);
        }
        // Sending each card to the end in turn leaves them in exactly the list's order, with the
        // stripe before them.
        if (!cardsInOrder || k != cards.size())
            for (Card* c : shown) c->go().setAsLastSibling();
        // The rebuild must come before the stripe, which takes its width from the view's size and
        // is never narrower than 40.
        if (auto* l = v->getComponent<eng::HorizontalLayout>()) l->rebuild();
        if (GameObject* stripe = v->findChild("Stripe"))
            if (auto* img = stripe->getComponent<eng::Image>()) {
                const meld::Stripe st = g->stripeColor();
                img->color = {st.r, st.g, st.b, st.a};
                stripe->size.x = std::max(v->size.x, 40.f);
            }
    }
    // One view out of place is enough to send all of them to the end in turn, which gives the
    // display order and leaves hidden views in front.
    if (!inOrder)
        for (BotCardGroup* g : policy().shownRecords())
            if (GameObject* v = viewOf(g); v && !g->isRemoved()) v->setAsLastSibling();
    // A view left without cards leaves the row, stripe and all: the view of
    // a group that was recycled before a pass like this one saw it removed
    // keeps nothing to show once its cards have gone to their groups' views.
    for (const auto& ch : hand->children()) {
        GameObject* v = ch.get();
        if (v->destroyed() || !v->activeSelf() || v->getComponent<Card>()) continue;
        bool holdsACard = false;
        for (const auto& c : v->children())
            if (!c->destroyed() && c->getComponent<Card>()) {
                holdsACard = true;
                break;
            }
        if (!holdsACard) v->setActive(false);
    }
    // Last, because the row's width and places depend on which views are active and on their
    // order.
    flushLayout();
}

// One whole turn. The policy's isUpdatedCards flag is the gate between the steps: each wait lets
// the turn go on once it is set, and it is cleared at once so that the next wait belongs to the
// next step. After every co_await self is checked, because the bot may have been destroyed in the
// meantime.
eng::Co Bot::TurnHandler() {
    Ref<Bot> self(this);
    eng::Log::info("Payer " + std::to_string(playerID) + "'s turn");
    setActive(turnStatus, true);
    canDrawCard = true;
    canDiscardCard = false;
    policy().takenFromWaste = nullptr;

    // A named awaiter: the compiler mishandles a lambda temporary with a
    // non-trivial capture inside a co_await expression (destroys it twice).
    const eng::WaitUntil updated([self] { return !self || self->policy().isUpdatedCards; });
    // The condition also holds when the bot is gone, so the coroutine wakes up and leaves instead
    // of waiting for a flag that nobody will set.
    co_await updated;
    if (!self) co_return;
    policy().isUpdatedCards = false;
    co_await DrawACard();
    if (!self) co_return;
    if (canDrawCard) {
        // Neither pile gave a card: nothing to place and nothing to throw.
        eng::Log::warning("Bot " + std::to_string(playerID) + " found no card to draw");
        setActive(turnStatus, false);
        // The flag was cleared for a draw that did not come; setting it again lets the first wait
        // of this seat's next turn pass.
        policy().isUpdatedCards = true;
        ChnageTurn();
        co_return;
    }

    // DrawACard only starts the card's flight and returns before it lands, so the turn waits here
    // until the policy has placed the card.
    co_await updated;
    if (!self) co_return;
    policy().isUpdatedCards = false;
    CalculatePoints();
    // Zero points skip the discard altogether, and endTurn then asks the policy whether to
    // declare.
    if (policy().points != 0) {
        co_await DiscardACard();
        if (!self) co_return;
        // The throw also runs in a coroutine of its own; the turn must not pass on before the
        // policy has arranged the remaining hand.
        co_await updated;
        if (!self) co_return;
        policy().isUpdatedCards = false;
    }
    endTurn();
}

void Bot::endTurn() {
    observe();
    BoardManager* bm = BoardManager::instance;
    // The policy may declare only when there is a board and no seat has declared before.
    const bool declares = policy().finishTurn(bm && !bm->isDecalred);
    if (declares) {
        eng::Log::info("Bot " + std::to_string(playerID) + " can Declare Game Now");
        OnDeclared();
    }
    setActive(turnStatus, false);
    showPoints();
    ChnageTurn();
}

eng::Co Bot::DrawACard() {
    Ref<Bot> self(this);
    co_await eng::WaitForSeconds(kDrawWait);
    if (!self) co_return;
    const rules::Move move = policy().nextMove(view());
    if (move.kind == rules::MoveKind::DrawWaste) {
        Waste* w = Waste::instance;
        CardValueRef c = w ? w->getCardValue() : nullptr;
        // Row 5 is the one answer that takes the card just to throw it again. An empty waste gives
        // row 0, the plain draw, which takes nothing, and the stock is tried below.
        const int row = c ? policy().drawChoiceRow(*c) : 0;
        if (row == 5)
            DrawFromWastePileAndThrow();
        else
            OnDrawFromWastePile();
    } else {
        OnDrawFromStockPile();
    }
    // A pile that gave nothing: the other one is tried before giving up
    // (each call does nothing once a card has been taken).
    OnDrawFromWastePile();
    OnDrawFromStockPile();
}

void Bot::OnDrawFromWastePile() { takeWasteCard(false); }

void Bot::DrawFromWastePileAndThrow() { takeWasteCard(true); }

// Takes the top waste card into the hand, or (throwBack) only to throw it
// away again in this turn.
void Bot::takeWasteCard(bool throwBack) {
    // This guard makes the second attempts at the end of DrawACard harmless: after a successful
    // draw the flag is false and they return here.
    if (!canDrawCard) return;
    Waste* w = Waste::instance;
    CardValueRef c = w ? w->drawCard(playerID) : nullptr;
    if (c) {
        // The policy is told where the card came from before the flight starts; the card itself
        // enters its view only after landing, with addCard and observe.
        policy().drewFromWaste(*c, throwBack);
        drewInRound_ = true;
        if (throwBack)
            startCoroutine(DrawAndThrowCard(c, w->wastePileTransform));
        else
            startCoroutine(DrawCard(c, w->wastePileTransform));
        canDrawCard = false;
        canDiscardCard = true;
    } else {
        canDrawCard = true;
        canDiscardCard = false;
    }
}

// Mirrors the waste draw, except that the policy decides about throwing back only here, once the
// card's value is known.
void Bot::OnDrawFromStockPile() {
    if (!canDrawCard) return;
    Stock* s = Stock::instance;
    CardValueRef c = s ? s->drawCard(playerID) : nullptr;
    if (c) {
        Ref<GameObject> from = s->stock;
        drewInRound_ = true;
        if (policy().throwsBackFromStock(*c))
            startCoroutine(DrawAndThrowCard(c, from));
        else
            startCoroutine(DrawCard(c, from));
        canDrawCard = false;
        canDiscardCard = true;
    } else {
        canDrawCard = true;
        canDiscardCard = false;
    }
}

// Creates the flying card for a drawn value on the pile it comes from.
static Card* spawnDrawnCard(const CardValueRef& cv, GameObject* from) {
    // The card is made as a child of the pile, at its origin, so that the flight starts there. It
    // is null without a dealer, a prefab or a Card component, and the callers then stop.
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) return nullptr;
    GameObject* g = GameObject::instantiate(*d->cardPrefab, from);
    g->localPosition = {};
    Card* c = g->getComponent<Card>();
    if (!c) return nullptr;
    c->cardValue = cv;
    c->setClickable(true);
    c->setDraggable(false);
    return c;
}

// The value and the pile are taken by value, since the coroutine outlives the call that starts it.
// The card joins the hand only after its flight.
eng::Co Bot::DrawCard(CardValueRef cv, Ref<GameObject> from) {
    Ref<Bot> self(this);
    policy().clearSelectedCards();
    Ref<Card> card = spawnDrawnCard(cv, from.get());
    if (!card) {
        eng::Log::error("Bot " + std::to_string(playerID) + " could not make the drawn card");
        co_return;
    }
    playSound(Enums::Sound::CardPull);
    co_await showAnimation(card, handCard);
    if (!self || !card) co_return;
    addCard(card.get());
    // Must follow addCard, because the view is built from cardsObj.
    observe();  // the policy places the drawn card
    ShowCards();
    if (eng::Image* img = card ? card->card_image.get() : nullptr) img->color = eng::Color::cyan();
    co_await eng::WaitForSeconds(kDrawWait);
    // Only the card is checked after this wait: nothing below uses the bot, and the tint must be
    // taken back even if the bot is gone.
    if (!card) co_return;
    if (eng::Image* img = card->card_image.get()) img->color = eng::Color::white();
}

// As DrawCard, but without the cyan mark and its pause. The throw itself is left to the
// DiscardACard step of TurnHandler.
eng::Co Bot::DrawAndThrowCard(CardValueRef cv, Ref<GameObject> from) {
    Ref<Bot> self(this);
    policy().clearSelectedCards();
    Ref<Card> card = spawnDrawnCard(cv, from.get());
    if (!card) co_return;
    playSound(Enums::Sound::CardPull);
    co_await showAnimation(card, handCard);
    if (!self || !card) co_return;
    addCard(card.get());
    observe();  // the policy holds the card, selected, to throw it back
    ShowCards();
}

eng::Co Bot::DiscardACard() {
    Ref<Bot> self(this);
    co_await eng::WaitForSeconds(kDrawWait);
    if (!self) co_return;
    // The returned move is not needed: the choice is left in selectedCards, where OnDiscardCard
    // reads it.
    policy().nextMove(view());  // the discard (a Declare comes from endTurn)
    OnDiscardCard();
}

void Bot::OnDiscardCard() {
    if (!canDiscardCard) return;
    // The policy's choice is its one selected card.
    auto& selected = policy().selectedCards;
    // Empty references are dropped first, so that they do not count against the rule of exactly
    // one selected card.
    std::erase_if(selected, [](const HandCardRef& c) { return !c; });
    Card* c = selected.size() == 1 ? cardOf(selected.front().get()) : nullptr;
    if (!c) {
        eng::Log::error("Multiple Cards Are Selected for Discarding");
        return;
    }
    // Cleared before the flight begins, so a second call during it throws nothing.
    canDiscardCard = false;
    startCoroutine(discardCard(c));
}

eng::Co Bot::discardCard(Ref<Card> g) {
    Ref<Bot> self(this);
    playSound(Enums::Sound::CardPut);
    Waste* w = Waste::instance;
    // No ?: inside the co_await: the compiler destroys such a temporary twice.
    Ref<GameObject> pile;
    if (w) pile = w->wastePileTransform;
    co_await showAnimation(g, pile);
    if (!self) co_return;
    policy().clearSelectedCards();
    if (Card* c = g.get()) {
        // The waste is looked up again because the flight took time. The throw comes before
        // removeCard, which destroys the object whose value is read here.
        if ((w = Waste::instance)) w->throwCard(c->cardValue, playerID);
        removeCard(c);
    }
    flushLayout();
    observe();  // the policy lets the card go and arranges the hand again
}

eng::Co Bot::showAnimation(Ref<Card> g, Ref<GameObject> end) {
    GameObject* e = end.get();
    Card* c = g.get();
    if (!c) co_return;
    // The target is read before the card is moved or given a new parent. Without an end object the
    // card's own position serves, and it flies back to where it was.
    const eng::Vec3 p = e ? e->position() : c->go().position();
    c->go().localPosition = {};
    Waste* w = Waste::instance;
    const bool toWaste = e && w && e == w->wastePileTransform.get();
    if (toWaste) {
        // A discard is first put at the seat's own origin and only then handed to the pile, so it
        // flies from the seat and not from its place in the row.
        c->go().setParent(gameObject(), false);
        c->go().localPosition = {};
        c->go().setParent(e, true);
    }
    Ref<GameObject> obj = c->gameObject();
    co_await flyTo(obj, p, kFlightSeconds);
    if (!g || !end) co_return;
    // Only the hand takes the card in as a child here; on the waste it already is one.
    if (end == handCard) {
        g->go().setParent(end.get(), false);
        g->go().localScale = {1, 1, 1};
    }
}

void Bot::ChnageTurn() {
    // Both flags fall before the board moves on, so a late draw or discard call from this seat
    // does nothing.
    canDrawCard = false;
    canDiscardCard = false;
    if (BoardManager* bm = BoardManager::instance) bm->ChangeTurn();
}

// ---------------------------------------------------------------- round end

void Bot::OnDeclared() {
    BoardManager* bm = BoardManager::instance;
    if (!bm || bm->isDecalred) return;
    bm->SeatDeclared(playerID);
    // The groups are copied out as plain values, so the move does not depend on the policy's
    // records. Removed and empty groups are left out.
    std::vector<std::vector<CardValue>> groups;
    for (const BotCardGroup* g : policy().groupedCards)
        if (g && !g->isRemoved() && !g->group.empty()) {
            auto& out = groups.emplace_back();
            for (const CardValueRef& v : g->values()) out.push_back(*v);
        }
    bm->play(rules::Move::declare(playerID, std::move(groups)));
    policy().declared = true;
    policy().points = 0;  // the winner owes nothing
    if (eng::Text* t = pointsText.get()) t->text = "0";
    ShowDeclareAnimation();
}

void Bot::DeclaredGame() {
    // A seat that declared itself has already shown its badge in OnDeclared.
    if (policy().declared) return;
    policy().otherSeatDeclared();
    ShowDeclareAnimation();
}

void Bot::ShowDeclareAnimation() {
    BoardManager* bm = BoardManager::instance;
    GameObject* badge = bm ? bm->showDeclareBadge(gameObject()) : nullptr;
    if (!badge) return;
    // Without an object named "Canvas" the target stays the badge's own position, and it simply
    // does not travel.
    eng::Vec3 target = badge->position();
    if (GameObject* canvas = GameObject::find("Canvas")) target = canvas->position();
    startCoroutine(flyTo(badge->ref(), target, 0.8f));
}

// ---------------------------------------------------------------- hand building

void Bot::OnCardDealt() {
    for (const auto& r : cardsObj)
        if (Card* c = r.get()) {
            c->isFaceUp = true;
            c->ViewCard();
        }
    policy().takeDeal(view());  // the policy groups the dealt hand
    showPoints();
}

// Runs the steps from 0 to kUpdateSteps inclusive, with no wait after the last. If the constant
// were 3, steps 0, 1 and 2 would run at about 0, 0.1 and 0.2 seconds and step 3 at 0.3.
eng::Co Bot::updateCo() {
    Ref<Bot> self(this);
    // The re-arrangement's steps, a tenth of a second apart.
    for (int step = 0; step < StandardPolicy::kUpdateSteps; ++step) {
        policy().updateStep(step);
        co_await eng::WaitForSeconds(0.1);
        if (!self) co_return;
    }
    policy().updateStep(StandardPolicy::kUpdateSteps);
}

void Bot::requiredReferences(eng::RequiredRefs& r) {
    r("pointsText", pointsText)("playerNameText", playerNameText)("playerImage", playerImage);
    r("turnStatus", turnStatus)("groupPrefab", groupPrefab)("handCard", handCard);
}
