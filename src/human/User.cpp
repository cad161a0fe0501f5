/*
 * Plays the human seat: it holds the dealt cards, their groups, the current selection and the
 * steps of a turn. Dealt cards are grouped by suit; a turn then opens the draw, a drawn card flies
 * in and gets selected, and a discard flies out and passes the turn. TurnHandler() waits on
 * isPlayed, which a finished discard, a declaration or a drop sets. Most changes go through the
 * selection: createGroup() turns the selected cards into a group, then clears the selection and
 * refreshes points and spacing. Waiting coroutines hold Refs and look them up again afterwards,
 * since objects may be gone by then.
 */
#include "human/User.h"

#include <algorithm>
#include <map>
#include <string>

#include "art/Avatars.h"
#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Required.h"
#include "engine/Scene.h"
#include "human/CardGroup.h"
#include "human/Draggable.h"
#include "human/DropZone.h"
#include "motion/MoveObject.h"
#include "online/MediaSelector.h"
#include "rules/HandAdvice.h"
#include "ui/SoundManager.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/Stock.h"
#include "table/Waste.h"

using eng::GameObject;
using eng::Ref;

namespace {

void play(Enums::Sound s) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->Play(s);
}

const eng::Color kFoldedTint = eng::Color::rgba8(150, 150, 150);
const eng::Color kCheckOn = eng::Color::green();
const eng::Color kCheckOff = eng::Color::yellow();

}  // namespace

// ------------------------------------------------------------------ set-up

void User::setCheck(const Ref<GameObject>& box, bool on) const {
    GameObject* g = box.get();
    auto* img = g ? g->getComponent<eng::Image>() : nullptr;
    if (!img) return;
    img->color = on ? kCheckOn : kCheckOff;
    // The colour is set in both cases, but the picture changes only when a sprite for that state
    // was supplied.
    if (const eng::Sprite& pic = on ? checkMetSprite : checkUnmetSprite) img->sprite = pic;
}

void User::awake() {
    instance = this;
    resetMeldInfo();
}

void User::onEnable() {
    Dealer::OnCardDealt->subscribe(this, [this] { OnCardDealt(); });
    Dealer::OnJokerSelected->subscribe(this, [this](CardValueRef cv) { OnJokerSelected(std::move(cv)); });
}


void User::onDestroy() {
    // Cleared only while it still points here, so another seat that has set instance in its own
    // awake() keeps it.
    if (instance == this) instance = nullptr;
}

void User::start() {
    if (eng::Text* t = userName.get()) t->text = UserPrefs::UserName();
    // The player's picture: a built-in avatar or the one from the gallery.
    const eng::Sprite picture = MediaSelector::playerPicture();
    if (eng::Image* img = playerImage.get()) img->sprite = picture;
    if (eng::Image* img = winnerPlayerImage.get()) img->sprite = picture;
    setVisible(turnStatus, false);
    setVisible(newCardButton, false);
    setVisible(faceupCardButton, false);
    setVisible(GroupCardButton, false);
    setVisible(discardCardButton, false);
    setVisible(declareButton, false);
}

void User::setVisible(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

std::string User::seatName() const { return userName ? userName->text : std::string(); }

eng::Sprite User::seatPicture() const { return playerImage ? playerImage->sprite : nullptr; }

// A dropped seat keeps its drop points even if winner is true. Otherwise the winner pays 0, and
// anyone else has the groups evaluated afresh before the sum is taken.
int User::settlePoints(bool winner) {
    if (dropped()) return points;  // the drop's points, whatever the cards
    if (winner)
        points = 0;
    else
        RecountPoints();
    return points;
}

std::vector<eng::Text*> User::groupPointLabels() const {
    std::vector<eng::Text*> out;
    if (GameObject* h = handCard.get())
        for (const auto& ch : h->children())
            if (CardGroup* g = ch->destroyed() ? nullptr : ch->getComponent<CardGroup>())
                if (eng::Text* t = g->pointsText.get()) out.push_back(t);
    return out;
}

// Lists the cards group by group, leaving out empty groups and destroyed cards. The pointers are
// borrowed, so they are good only while the card objects live.
std::vector<std::vector<const Card*>> User::shownGroups() const {
    std::vector<std::vector<const Card*>> out;
    for (const auto& gr : groupedCards)
        if (const CardGroup* cg = gr.get(); cg && !cg->group.empty()) {
            // Display order: the group's card children as shown.
            std::vector<const Card*> one;
            for (const auto& cc : cg->go().children())
                if (const Card* c = cc->getComponent<Card>(); c && c->cardValue && !cc->destroyed()) one.push_back(c);
            out.push_back(std::move(one));
        }
    return out;
}

void User::Reset() {
    selectedCards.clear();
    drawnCard = {};
    groupedCards.clear();
    myHand.clear();
    cardsObj.clear();
    canDrawCard = false;
    canDiscardCard = false;
}

// ------------------------------------------------------------------- deal

void User::addCard(CardValueRef cardValue) {
    if (!cardValue) return;
    // The value joins myHand even when no card object can be built below. The object gets the same
    // CardValueRef.
    myHand.push_back(cardValue);
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) return;
    GameObject* g = GameObject::instantiate(*d->cardPrefab, handCard.get());
    Card* c = g->getComponent<Card>();
    if (!c) return;
    c->cardValue = cardValue;
    c->setClickable(true);
    c->setDraggable(true);
    cardsObj.emplace_back(c);
}

void User::OnCardDealt() { startCoroutine(viewCards()); }

eng::Co User::viewCards() {
    play(Enums::Sound::CardShuffleCut);
    // A copy is walked because the loop waits after each card and cardsObj may change meanwhile.
    // Thirteen cards take at least 0.39 seconds before View() groups them.
    std::vector<Ref<Card>> cards = cardsObj;
    for (auto& r : cards) {
        if (Card* c = r.get()) {
            c->isFaceUp = true;
            c->ViewCard();
        }
        co_await eng::WaitForSeconds(0.03);
    }
    View();
}

// Makes one pass for each suit value from 0 to 4: the cards of that suit are selected and
// createGroup() turns the selection into a group. A card with any other suit value would stay
// ungrouped.
void User::View() {
    for (int s = 0; s <= 4; ++s) {
        // The first pass needs this in case the player has cards selected, which would otherwise
        // land in the first suit's group. Later passes find the selection already emptied by
        // createGroup().
        removeAllSelectedCards();
        std::vector<Ref<Card>> cards = cardsObj;
        for (auto& r : cards) {
            Card* c = r.get();
            if (!c || !c->cardValue) continue;
            c->isFaceUp = true;
            if (c->cardValue->suit == s) addSelectedCards(c);
        }
        createGroup();
    }
    ShowCards();
}

void User::OnJokerSelected(CardValueRef cardValue) {
    if (!cardValue) return;
    // The rank is stored before looking for matches, because the solver and canArrange() need it
    // even when the hand holds no card of that rank.
    wildRank = cardValue->rank;
    jokerCut = true;
    bool any = false;
    for (auto& v : myHand)
        if (v && v->rank == cardValue->rank) {
            v->setJoker(true);
            any = true;
        }
    // Without a new joker the grouping stays as it is. With one, View() groups the whole hand by
    // suit again, replacing the player's own arrangement.
    if (!any) return;
    for (auto& r : cardsObj)
        if (Card* c = r.get(); c && c->cardValue && c->cardValue->rank == cardValue->rank) c->cardValue->setJoker(true);
    View();
}

// -------------------------------------------------------------- selection

bool User::isSelected(const Card* g) const {
    return std::any_of(selectedCards.begin(), selectedCards.end(), [g](const Ref<Card>& r) { return r.get() == g; });
}

// Drops references whose card is gone. Code that decides by the size of the selection calls this
// first, since a dead entry would make one selected card count as two.
void User::pruneSelection() {
    selectedCards.erase(std::remove_if(selectedCards.begin(), selectedCards.end(), [](const Ref<Card>& r) { return !r; }),
                        selectedCards.end());
}

// Does not look for duplicates, so a caller that may meet an already selected card has to ask
// isSelected() first. A null card adds nothing, but the buttons are still refreshed and the event
// raised.
void User::addSelectedCards(Card* g) {
    if (g) selectedCards.emplace_back(g);
    updateButtons();
    OnUserSelctCard.raise();
}

// Toggles the card. The picture moves up and down by the same kSelectRaise, so selecting and
// letting go must stay paired or the card drifts out of line.
void User::OnCardClicked(Card* card) {
    if (!card) return;
    GameObject* pic = card->card_image ? card->card_image->gameObject() : nullptr;
    if (isSelected(card)) {
        removeSelectedCards(card);
        if (pic) pic->localPosition.y -= Card::kSelectRaise;
    } else {
        releaseDrawnCardFor(card);
        addSelectedCards(card);
        if (pic) pic->localPosition.y += Card::kSelectRaise;
    }
}

void User::removeSelectedCards(Card* g) {
    auto it = std::find_if(selectedCards.begin(), selectedCards.end(), [g](const Ref<Card>& r) { return r.get() == g; });
    if (it != selectedCards.end()) selectedCards.erase(it);
    updateButtons();
    OnUserSelctCard.raise();
}

// Lets go of a freshly drawn card when the player clicks a different one. After a draw the
// selection is just the drawn card; clicking a seven clears it, so the seven alone is selected and
// can be thrown at once. Without this there would be two selected cards and the Group button
// instead. Nothing happens if the drawn card itself is clicked or the selection is anything but
// that one card.
void User::releaseDrawnCardFor(const Card* clicked) {
    pruneSelection();
    Card* drawn = drawnCard.get();
    if (!drawn || clicked == drawn || selectedCards.size() != 1 || selectedCards[0].get() != drawn) return;
    selectedCards.clear();
    if (eng::Image* pic = drawn->card_image.get()) pic->go().localPosition.y = 0;  // back in line
}

void User::removeAllSelectedCards() {
    selectedCards.clear();
    setVisible(GroupCardButton, false);
    setVisible(discardCardButton, false);
    ShowCards();
    updateButtons();
    OnUserSelctCard.raise();
}

void User::ShowCards() {
    for (auto& r : cardsObj) {
        Card* c = r.get();
        if (!c) continue;
        c->isFaceUp = true;
        c->ViewCard();
        // A declared or dropped hand stays as it is.
        c->setClickable(!declared && !dropped());
        c->setDraggable(!declared && !dropped());
    }
}

// Two or more selected cards offer Group, exactly one offers Discard if the turn has reached that
// step, and none offers neither.
void User::updateButtons() {
    pruneSelection();
    size_t n = selectedCards.size();
    if (n >= 2) {
        setVisible(discardCardButton, false);
        setVisible(GroupCardButton, true);
    } else if (n == 1) {
        setVisible(discardCardButton, canDiscardCard);
        setVisible(GroupCardButton, false);
    } else {
        setVisible(discardCardButton, false);
        setVisible(GroupCardButton, false);
    }
}

// ------------------------------------------------------------------- turn

eng::Co User::TurnHandler() {
    play(Enums::Sound::Ding);
    CalculatePoints();
    setVisible(turnStatus, true);
    // Has to be reset before the wait below; a value of true left from the previous turn would end
    // this one immediately.
    isPlayed = false;
    canDrawCard = true;
    canDiscardCard = false;
    setCardDrawButtons(true);
    // A named awaiter: the compiler mishandles temporaries with non-trivial
    // destructors inside a co_await expression.
    const eng::WaitUntil played([this] { return isPlayed; });
    co_await played;
    setVisible(turnStatus, false);
    CalculatePoints();
}

// The two draw buttons and the discard button are opposites, as a turn is first a draw and then a
// throw. Passing false therefore also shows the discard button, which a caller ending the turn
// must hide again.
void User::setCardDrawButtons(bool state) {
    setVisible(newCardButton, state);
    setVisible(faceupCardButton, state);
    setVisible(discardCardButton, !state);
}

void User::OnDrawFromStockPile() {
    if (!canDrawCard || !Stock::instance) return;
    CardValueRef cv = Stock::instance->drawCard(playerID);
    // An empty result leaves canDrawCard set, so the player can still draw from the other pile.
    if (!cv) return;
    startCoroutine(DrawCard(cv, Stock::instance->stock));
    // Closing the draw step here, not on landing, stops a second click from taking another card.
    // The discard step opens while the card is still flying, which is why OnDiscardCard() checks
    // for cards in flight.
    canDrawCard = false;
    canDiscardCard = true;
    hasDrawn = true;
}

void User::OnDrawFromWastePile() {
    if (!canDrawCard || !Waste::instance) return;
    CardValueRef cv = Waste::instance->drawCard(playerID);
    if (!cv) return;
    startCoroutine(DrawCard(cv, Waste::instance->wastePileTransform));
    canDrawCard = false;
    canDiscardCard = true;
    hasDrawn = true;
}

// Both parameters are taken by value because the coroutine outlives its caller's locals. flights_
// counts the card from here until it has landed, so the early exit has to lower it too.
eng::Co User::DrawCard(CardValueRef cv, Ref<GameObject> from) {
    ++flights_;
    removeAllSelectedCards();
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) {
        --flights_;
        co_return;
    }
    GameObject* g = GameObject::instantiate(*d->cardPrefab, from.get());
    g->localPosition = {};
    Ref<Card> card(g->getComponent<Card>());
    if (Card* c = card.get()) {
        c->cardValue = cv;
        c->setClickable(true);
        c->setDraggable(false);  // in flight
    }
    play(Enums::Sound::CardPull);
    const Ref<GameObject> flying(g);
    co_await showAnimation(flying, handCard);
    --flights_;
    // Looked up again because the card object may have been destroyed during the flight.
    Card* c = card.get();
    if (!c) co_return;
    addCard(c);
    if (GameObject* pic = c->card_image ? c->card_image->gameObject() : nullptr) {
        const Ref<GameObject> picRef(pic);
        startCoroutine(setPosition(picRef));
    }
    // createGroup() takes whatever is selected, so the drawn card gets a new group, together with
    // any cards the player selected during the flight. It then empties the selection, and the
    // second addSelectedCards() selects the drawn card again, ready to be thrown.
    if (!isSelected(c)) addSelectedCards(c);
    createGroup();
    addSelectedCards(c);
    drawnCard = c;
    ShowCards();
    CalculatePoints();
    setCardDrawButtons(false);
    clearBotGroups();
    adjustSpacing();
}

// Moves an object to its target and settles it there. Without a mover or a target it waits the
// same kFlightSeconds, so the callers keep their timing. An object that reaches the waste pile is
// destroyed, and one that reaches any other target becomes its child at the origin with normal
// scale.
eng::Co User::showAnimation(Ref<GameObject> g, Ref<GameObject> end) {
    GameObject* target = end.get();
    if (g && target && MoveObject::instance)
        co_await MoveObject::instance->TranslateTo2(g, target->position(), kFlightSeconds, MoveObject::MoveType::Time);
    else
        co_await eng::WaitForSeconds(kFlightSeconds);
    GameObject* obj = g.get();
    target = end.get();
    Waste* waste = Waste::instance;
    if (obj) {
        if (waste && target && target == waste->wastePileTransform.get()) {
            GameObject::destroy(obj);
        } else if (target) {
            obj->setParent(target);
            obj->localPosition = {};
            obj->localScale = {1, 1, 1};
        }
    }
    rebuildHand();
}

// Takes in a card object that already exists and has its value, unlike the overload that builds
// one for a dealt value. It also makes the card draggable, which DrawCard() had switched off for
// the flight.
void User::addCard(Card* card) {
    if (!card) return;
    cardsObj.emplace_back(card);
    card->go().setParent(handCard.get());
    card->isFaceUp = true;
    card->ViewCard();
    card->setDraggable(true);
}

eng::Co User::setPosition(Ref<GameObject> picture) {
    co_await eng::WaitForEndOfFrame{};
    // Raises the picture as a click would, to match the drawn card being selected. The next click
    // on it lowers it by the same amount.
    if (GameObject* p = picture.get()) p->localPosition.y += Card::kSelectRaise;
}

void User::OnDiscardCard() {
    pruneSelection();
    // Exactly one card must be selected; with none or several the request is ignored.
    if (!canDiscardCard || selectedCards.size() != 1) return;
    // One card at a time: a card still flying to or from the hand must land first.
    if (cardInFlight()) return;
    startCoroutine(AnimateDiscardCard(selectedCards.front()));
}

eng::Co User::AnimateDiscardCard(Ref<Card> card) {
    Card* c = card.get();
    if (!c) co_return;
    ++flights_;
    // Kept separately because the card object is destroyed when it lands on the pile, while
    // throwCard() below still needs the value.
    CardValueRef value = c->cardValue;
    Ref<GameObject> obj(c->gameObject());
    Waste* waste = Waste::instance;
    Ref<GameObject> pile = waste ? waste->wastePileTransform : Ref<GameObject>();
    if (GameObject* p = pile.get()) obj->setParent(p);
    c->setClickable(false);
    c->setDraggable(false);
    play(Enums::Sound::CardPut);
    co_await showAnimation(obj, pile);
    --flights_;
    removeCard(card.get());
    removeAllSelectedCards();
    // The pile receives the value before chnageTurn() passes the turn on.
    if (Waste* w = Waste::instance) w->throwCard(value, playerID);
    CalculatePoints();
    clearBotGroups();
    chnageTurn();
    adjustSpacing();
}

void User::removeCard(Card* card) {
    if (!card) return;
    // Dead references are swept out along with the card. From myHand only one entry goes, so a
    // second copy of the same card stays in the hand.
    cardsObj.erase(std::remove_if(cardsObj.begin(), cardsObj.end(),
                                  [card](const Ref<Card>& r) { return !r || r.get() == card; }),
                   cardsObj.end());
    auto it = std::find(myHand.begin(), myHand.end(), card->cardValue);
    if (it != myHand.end()) myHand.erase(it);
    if (GameObject* gp = card->groupParent.get())
        if (CardGroup* g = gp->getComponent<CardGroup>()) g->removeCard(card);
    card->groupParent = nullptr;
}

void User::chnageTurn() {
    drawnCard = {};
    canDrawCard = false;
    canDiscardCard = false;
    if (BoardManager* bm = BoardManager::instance) bm->ChangeTurn();
    // Releases the wait in TurnHandler(), after the turn steps are closed and the board has been
    // told.
    isPlayed = true;
}

// --------------------------------------------------------------- grouping

void User::OnGroupCards() {
    pruneSelection();
    // createGroup() would build a group even from an empty selection, so that case is stopped
    // here.
    if (selectedCards.empty()) return;
    createGroup();
    play(Enums::Sound::CardGroup);
}

// Builds a new group at the end of the row from the selected cards, then clears the selection and
// refreshes points and spacing. Returns null without a prefab, and also if the group no longer
// exists after the refresh.
CardGroup* User::createGroup() {
    if (!groupPrefab) return nullptr;
    pruneSelection();
    GameObject* g = GameObject::instantiate(*groupPrefab, handCard.get());
    g->setAsLastSibling();
    CardGroup* group = g->getComponent<CardGroup>();
    Ref<CardGroup> ref(group);
    if (group) {
        std::vector<Ref<Card>> sel = selectedCards;
        for (auto& r : sel)
            if (Card* c = r.get()) c->go().setParent(g);
        group->addCards(sel);
        groupedCards.push_back(ref);
    }
    removeAllSelectedCards();
    CalculatePoints();
    adjustSpacing();
    return ref.get();
}

void User::OnAddHereClick(CardGroup* group) {
    if (!group) return;
    pruneSelection();
    group->addCards(selectedCards);
    removeAllSelectedCards();
    CalculatePoints();
    adjustSpacing();
    play(Enums::Sound::CardGroup);
}

// Trims groupedCards of groups that are gone, empty or inactive. Only the list changes; the group
// objects are left alone.
void User::clearBotGroups() {
    groupedCards.erase(std::remove_if(groupedCards.begin(), groupedCards.end(),
                                      [](const Ref<CardGroup>& g) {
                                          CardGroup* c = g.get();
                                          return !c || c->group.empty() || !c->go().activeSelf();
                                      }),
                       groupedCards.end());
}

// More groups are packed closer, and a negative spacing makes neighbours overlap. Five groups get
// 5, a sixth moves the row to -15, eight get -35, eleven get -45, and fifteen or more get -25.
float User::spacingFor(int groups) {
    if (groups <= 5) return 5.f;
    if (groups <= 7) return -15.f;
    if (groups <= 10) return -35.f;
    if (groups <= 14) return -45.f;
    return -25.f;
}

// The spacing follows the length of groupedCards, stale entries included, so callers that may have
// emptied a group run clearBotGroups() first.
void User::adjustSpacing() {
    GameObject* h = handCard.get();
    if (!h) return;
    if (auto* layout = h->getComponent<eng::HorizontalLayout>())
        layout->spacing = spacingFor(static_cast<int>(groupedCards.size()));
    rebuildHand();
}

void User::rebuildHand() {
    GameObject* h = handCard.get();
    if (!h) return;
    // Groups first: their widths follow their cards, and the row places them.
    for (const auto& ch : h->children())
        if (!ch->destroyed() && ch->activeSelf())
            if (auto* l = ch->getComponent<eng::HorizontalLayout>()) l->rebuild();
    if (auto* layout = h->getComponent<eng::HorizontalLayout>()) layout->rebuild();
}

// ----------------------------------------------------- points and declaring

bool User::hasRequiredMelding() {
    // Besides answering, this repaints both check boxes from the same tally, so they follow each
    // recount of the points.
    meld::MeldTally tally;
    for (auto& r : groupedCards)
        if (CardGroup* g = r.get()) tally.count(g->meld);
    setCheck(pureRunCheckbox, tally.pureRun);
    setCheck(seconRunCheckbox, tally.twoRuns());
    return tally.required();
}

void User::CalculatePoints() {
    if (dropped()) {
        // Out of the round: the drop's points stand, whatever the cards.
        points = dropPoints;
        if (eng::Text* t = pointsText.get()) t->text = std::to_string(points);
        setVisible(declareButton, false);
        return;
    }
    points = 0;
    bool melded = hasRequiredMelding();
    for (auto& r : groupedCards) {
        CardGroup* g = r.get();
        if (!g || g->group.empty()) continue;
        // Melds cost nothing only once the required melding is complete. With a meld worth 21 and
        // a loose group worth 10 the hand counts 31 before that and 10 after it.
        if (melded && g->isMeld()) continue;
        points += g->points;
    }
    for (auto& r : cardsObj) {
        Card* c = r.get();
        // Cards inside a group were counted through that group; only cards without one are added
        // here.
        if (!c || !c->cardValue || c->groupParent) continue;
        points += c->cardValue->GetPoints();
    }
    points = meld::cappedPoints(points);
    if (eng::Text* t = pointsText.get()) t->text = std::to_string(points);

    BoardManager* bm = BoardManager::instance;
    bool tableDeclared = bm && bm->isDecalred;
    // Must come after the sum, because before the draw canDeclare() decides by points being 0.
    // Once another seat has declared, the button shows regardless of the melds until this seat has
    // declared too.
    if (canDeclare() && melded && !declared) {
        setVisible(declareButton, true);
        eng::Log::info("You Can Declare Game Now");
    } else {
        setVisible(declareButton, tableDeclared && !declared);
    }
}

void User::RecountPoints() {
    // A copy is walked so that the loop does not depend on what updateGroup() may do to the list.
    // The sum comes last because it reads the values the groups have just worked out.
    const auto groups = groupedCards;
    for (const auto& g : groups)
        if (CardGroup* grp = g.get()) grp->updateGroup();
    CalculatePoints();
}

// Before the draw the hand must stand at 0 points. After it one card may lie outside the melds,
// since that one is thrown: 13 of 14 cards in melds pass, 12 of 14 do not. The required melding is
// not tested here, so callers ask hasRequiredMelding() as well.
bool User::canDeclare() const {
    BoardManager* bm = BoardManager::instance;
    if (!bm || bm->currentTurn != playerID) return false;
    if (!canDiscardCard) return points == 0;
    int unmelded = 0;
    for (auto& r : groupedCards) {
        CardGroup* g = r.get();
        if (!g || g->isMeld()) continue;
        unmelded += g->GetCardsCount();
    }
    for (auto& r : cardsObj)
        if (Card* c = r.get(); c && !c->groupParent) ++unmelded;
    return unmelded <= 1;
}

// Serves two cases: declaring on the seat's own turn, which needs a complete hand, and laying the
// hand down after another seat has declared, which does not. Only the first sends a move to the
// board.
void User::OnDeclared() {
    // The button can still be on screen for a frame after the discard that
    // passed the turn; a press then must not declare out of turn.
    BoardManager* table = BoardManager::instance;
    bool showPhase = table && table->isDecalred && !declared;
    if (declared || (!showPhase && !(canDeclare() && hasRequiredMelding()))) {
        eng::Log::warning("Declare refused: the hand cannot be declared now");
        return;
    }
    if (GameObject* b = declareButton.get()) {
        b->setActive(false);
        if (auto* btn = b->getComponent<eng::Button>()) btn->interactable = false;
    }
    removeAllSelectedCards();
    BoardManager* bm = BoardManager::instance;
    if (bm && !bm->isDecalred) {
        points = 0;
        if (eng::Text* t = pointsText.get()) t->text = std::to_string(points);
        bm->SeatDeclared(playerID);
        // The round takes the declaration with the groups as they lie (and
        // throws the one card outside the melds itself).
        std::vector<std::vector<CardValue>> groups;
        for (const auto& r : groupedCards)
            if (CardGroup* g = r.get(); g && !g->group.empty()) {
                auto& out = groups.emplace_back();
                // The cards are copied by value, so the move does not depend on the card objects
                // that may be thrown right after it.
                for (const CardValueRef& v : g->values()) out.push_back(*v);
            }
        bm->play(rules::Move::declare(playerID, std::move(groups)));
        findUnmeldedCards();
    }
    // Set only after findUnmeldedCards(), whose refresh still makes the cards clickable; the loop
    // below then locks them. From here on ShowCards() keeps them locked.
    declared = true;
    for (auto& r : cardsObj)
        if (Card* c = r.get()) {
            c->setClickable(false);
            c->setDraggable(false);
        }
    for (auto& r : groupedCards)
        if (CardGroup* g = r.get())
            if (auto* dz = g->go().getComponent<DropZone>()) dz->setEnabled(false);
    isPlayed = true;

    if (GameObject* badge = bm ? bm->showDeclareBadge(gameObject()) : nullptr) {
        GameObject* canvas = GameObject::find("Canvas");
        if (canvas && MoveObject::instance)
            startCoroutine(MoveObject::instance->TranslateTo2(Ref<GameObject>(badge), canvas->position(), 0.8f,
                                                              MoveObject::MoveType::Time));
    }
}

// Throws the one card left over after a declaration by selecting it and using the ordinary
// discard. Jokers are not counted as left over. With no such card, or more than one, nothing is
// thrown.
void User::findUnmeldedCards() {
    removeAllSelectedCards();
    std::vector<Ref<Card>> unmelded;
    for (auto& r : cardsObj) {
        Card* c = r.get();
        if (!c || !c->cardValue) continue;
        if (isPartOfMeld(c) || c->cardValue->isJoker()) continue;
        unmelded.push_back(r);
    }
    if (unmelded.size() != 1) return;
    addSelectedCards(unmelded.front().get());
    OnDiscardCard();
}

bool User::isPartOfMeld(const Card* g) const {
    if (!g) return false;
    GameObject* gp = g->groupParent.get();
    if (!gp) return false;
    CardGroup* group = gp->getComponent<CardGroup>();
    return group && group->isMeld();
}

void User::OnBotDecalredGame() {
    BoardManager* bm = BoardManager::instance;
    // Offers the button to a seat that still has to lay its hand down; OnDeclared() accepts that
    // press without a complete hand.
    if (bm && bm->isDecalred && !declared && !dropped()) setVisible(declareButton, true);
}

// ------------------------------------------------------------------ drop

bool User::onTurn() const {
    BoardManager* bm = BoardManager::instance;
    return bm && !bm->isDecalred && bm->currentTurn == playerID;
}

bool User::canDrop() const {
    if (!dropAllowed || dropped() || declared || !onTurn()) return false;
    // Someone must be left to play the round out.
    BoardManager* bm = BoardManager::instance;
    if (!bm || bm->Players.size() < 2) return false;
    // One of the two turn steps must be open, which is no longer so once chnageTurn() has run, and
    // no card may be on its way.
    return (canDrawCard || canDiscardCard) && !cardInFlight();
}

void User::OnDrop() {
    if (!canDrop()) {
        eng::Log::warning("Drop refused: the seat cannot leave the round now");
        return;
    }
    // The cost is fixed before the move is played. CalculatePoints() below then shows this number
    // instead of counting the cards.
    dropPoints = dropCost();
    eng::Log::info("Player " + std::to_string(playerID) + " drops for " + std::to_string(dropPoints) + " points");
    if (BoardManager* bm = BoardManager::instance) bm->play(rules::Move::drop(playerID));
    removeAllSelectedCards();  // also leaves every card unclickable (ShowCards)
    for (auto& r : groupedCards)
        if (CardGroup* g = r.get())
            if (auto* dz = g->go().getComponent<DropZone>()) dz->setEnabled(false);
    // The folded hand stays in view, greyed.
    for (auto& r : cardsObj)
        if (Card* c = r.get())
            if (eng::Image* pic = c->card_image.get()) pic->color = kFoldedTint;
    setCardDrawButtons(false);
    // Needed because setCardDrawButtons(false) has just shown this button.
    setVisible(discardCardButton, false);
    setVisible(GroupCardButton, false);
    CalculatePoints();
    setVisible(turnStatus, false);
    chnageTurn();
}

// ------------------------------------------------------ the solver's view

std::vector<CardValueRef> User::handValues() const {
    // Collected from the card objects, so a drawn card counts as soon as it has landed.
    std::vector<CardValueRef> out;
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && c->cardValue) out.push_back(c->cardValue);
    return out;
}

bool User::canArrange() const {
    // The joker must be cut first, as the best arrangement depends on the wild rank. The hand must
    // also be at rest and already grouped.
    return jokerCut && !declared && !dropped() && !cardInFlight() && !cardsObj.empty() && !groupedCards.empty();
}

// Rebuilds the hand's groups in the given order; each new group goes to the end of the row, so the
// first one listed ends up leftmost among them.
void User::arrangeInto(const std::vector<meld::Cards>& groups) {
    // Keyed by the address of the value, not by rank and suit, so two copies of the nine of clubs
    // stay apart. The groups must therefore hold the same values that handValues() returned.
    std::map<const CardValue*, Card*> cardOf;
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && c->cardValue) cardOf[c->cardValue.get()] = c;
    bool made = false;
    for (const auto& values : groups) {
        removeAllSelectedCards();
        for (const auto& v : values)
            if (auto it = cardOf.find(v.get()); it != cardOf.end()) addSelectedCards(it->second);
        pruneSelection();
        // A list that matches no card of the hand is passed over, so no empty group is made for
        // it.
        if (selectedCards.empty()) continue;
        createGroup();
        made = true;
    }
    removeAllSelectedCards();
    clearBotGroups();
    adjustSpacing();
    if (made) play(Enums::Sound::CardGroup);
}

void User::SortHand() {
    if (!canArrange()) return;
    const meld::HandSolution s = advice::solveAsHeld(handValues(), wildRank);
    // Without a solution the player's arrangement stays untouched.
    if (!s.solved) return;
    arrangeInto(advice::handGroups(s));
}

int User::bestPossiblePoints() const {
    // Until the joker is cut the solver gets 0 in place of a wild rank.
    return advice::solveAsHeld(handValues(), jokerCut ? wildRank : 0).points;
}

void User::resetMeldInfo() {
    setVisible(meldInfoPanel, false);
    setCheck(pureRunCheckbox, false);
    setCheck(seconRunCheckbox, false);
}

void User::ShowMeldInfo() { startCoroutine(coShowMeldInfo()); }

eng::Co User::coShowMeldInfo() {
    setVisible(meldInfoPanel, true);
    co_await eng::WaitForSeconds(3.0);
    setVisible(meldInfoPanel, false);
}

void User::requiredReferences(eng::RequiredRefs& r) {
    r("handCard", handCard)("groupPrefab", groupPrefab)("turnStatus", turnStatus);
    r("newCardButton", newCardButton)("faceupCardButton", faceupCardButton)("GroupCardButton", GroupCardButton);
    r("discardCardButton", discardCardButton)("declareButton", declareButton);
    r("pointsText", pointsText)("userName", userName)("playerImage", playerImage);
    r("winnerPlayerImage", winnerPlayerImage);
    r("meldInfoPanel", meldInfoPanel)("pureRunCheckbox", pureRunCheckbox)("seconRunCheckbox", seconRunCheckbox);
}
