/*
 * Keeps a bot seat's model of its hand and turns each table view into one move. A view first goes
 * through observe, which matches it with the card records, removes what left and places what
 * arrived; nextMove then draws, discards or declares. Between moves phase_ runs from Waiting
 * through Drawing, Drawn, Discarding and Discarded back to Waiting, and tells observe how to read
 * a change in the hand. Rearranging passes work on groupedCards, and their order matters, because
 * each one builds on the groups left by the one before.
 */
#include "bots/StandardPolicy.h"

#include <algorithm>

#include "bots/BotHelper.h"
#include "core/Enums.h"
#include "rules/MeldRules.h"

namespace {

bool sameValue(const CardValue& a, const CardValue& b) { return a.suit == b.suit && a.rank == b.rank; }

}  // namespace

StandardPolicy::Groups::Groups() = default;
StandardPolicy::Groups::~Groups() = default;

StandardPolicy::StandardPolicy() : StandardPolicy(Hooks{}) {}

StandardPolicy::StandardPolicy(Hooks h) : hooks(std::move(h)) {
    // Records for the groups a hand is built of, made now rather than in the
    // middle of an analysis.
    constexpr int kGroupRecords = 24;
    // Each record goes on two lists: all owns it for the policy's lifetime, free only hands it
    // out.
    while (groups_.all.size() < kGroupRecords) {
        groups_.all.push_back(std::make_unique<BotCardGroup>());
        groups_.free.push_back(groups_.all.back().get());
    }
    // Fills the whole table of 5 suits by 16 ranks, so later valueRef calls within that range find
    // their entry made.
    for (int suit = 0; suit <= 4; ++suit)
        for (int rank = 0; rank <= 15; ++rank) valueRef(suit, rank);
    groups_.cards.reserve(16);
    groups_.standing.reserve(16);
    groups_.claimers.reserve(32);
    groups_.taken.reserve(16);
    groups_.sweep.reserve(32);
}

StandardPolicy::~StandardPolicy() = default;

// ---------------------------------------------------------------- the seat policy

void StandardPolicy::takeTable(const rules::SeatView& view) {
    // The rules further down read these copies and not the view, so they must be refreshed before
    // any choice is made.
    stake = view.stake;
    anySeatLeft = std::find(view.left.begin(), view.left.end(), true) != view.left.end();
    onTurn = view.onTurn();
}

// Brings the card records in line with the view. The first hand that is not empty is taken as the
// deal; later views are compared with the records, and only the differences are removed or placed,
// so the groups of the other cards survive.
void StandardPolicy::observe(const rules::SeatView& view) {
    ++steps_;
    takeTable(view);
    if (!dealt_ && cardsObj.empty()) {
        if (!view.hand.empty()) takeDeal(view);
        return;
    }
    // The joker flags as the seat sees them (by place when the hand lies as
    // the view lists it; otherwise by value: every card of a value has the
    // same flag).
    bool aligned = view.hand.size() == cardsObj.size();
    for (size_t i = 0; aligned && i < cardsObj.size(); ++i) aligned = sameValue(*cardsObj[i]->cardValue, view.hand[i]);
    if (aligned) {
        for (size_t i = 0; i < cardsObj.size(); ++i) cardsObj[i]->cardValue->setJoker(view.hand[i].isJoker());
        return;
    }
    // What came and went: each view card matched with a record of its value.
    std::vector<bool> matched(cardsObj.size(), false);
    std::vector<CardValue> added;
    // The matched flags let each record serve one view card. With two 7s of a suit on record and
    // one in the view, the first record is matched and the second counts as gone.
    for (const CardValue& v : view.hand) {
        bool found = false;
        for (size_t i = 0; i < cardsObj.size() && !found; ++i)
            if (!matched[i] && sameValue(*cardsObj[i]->cardValue, v)) {
                matched[i] = found = true;
                cardsObj[i]->cardValue->setJoker(v.isJoker());
            }
        if (!found) added.push_back(v);
    }
    std::vector<HandCard*> gone;
    for (size_t i = 0; i < cardsObj.size(); ++i)
        if (!matched[i]) gone.push_back(cardsObj[i].get());
    // Matching favours the earlier copy, so a chosen card standing before its twin gets matched
    // and the twin lands in gone; the swap corrects this. It is skipped when the chosen card is
    // listed already, since removing one record twice would use a pointer whose record has been
    // released.
    if (!gone.empty()) {
        // The chosen discard leaves, not another copy of its value.
        if (HandCard* chosen = pendingDiscard_.get())
            for (HandCard*& g : gone)
                if (g != chosen && sameValue(*g->cardValue, *chosen->cardValue) &&
                    std::find(gone.begin(), gone.end(), chosen) == gone.end())
                    g = chosen;
        for (HandCard* g : gone) removeCard(g);
        pendingDiscard_ = nullptr;
        // The remaining cards are rearranged only after the discard has left, so no group is built
        // around it.
        if (phase_ == Phase::Discarding) {
            UpdateRequiredCards();
            phase_ = Phase::Discarded;
        }
    }
    for (const CardValue& v : added) {
        CardValueRef ref = makeCard(v.suit, v.rank);
        ref->setJoker(v.isJoker());
        // Set before the card is placed, because the rearranging that follows reads it in
        // canDeclare and findUnmeldedCards.
        canDiscardCard = true;
        // The phase may change only after this call: placeDrawn recognises a card from the waste
        // pile by the phase still being Drawing.
        placeDrawn(arrive(std::move(ref)));
        phase_ = Phase::Drawn;
    }
}

void StandardPolicy::takeDeal(const rules::SeatView& view) {
    ++steps_;
    takeTable(view);
    if (cardsObj.empty())
        for (const CardValue& v : view.hand) {
            CardValueRef ref = makeCard(v.suit, v.rank);
            ref->setJoker(v.isJoker());
            addCard(std::move(ref));
        }
    // From here on an empty hand is no longer mistaken for one that waits for its deal; Reset
    // clears the flag.
    dealt_ = true;
    OnCardDealt();
}

// Decides whether a new card is grouped or only held. For a waste card the choice was made when it
// was drawn; for any other card it is made here from its value and the stake.
void StandardPolicy::placeDrawn(HandCard* card) {
    if (!card) return;
    const bool waste = phase_ == Phase::Drawing && drawFromWaste_ && sameValue(*card->cardValue, drawnWaste_);
    const bool back = waste ? throwBack_ : throwsBackFromStock(*card->cardValue);
    // GetDiscadableCard later finds the held card as the only selected one, and its lack of a
    // group marks it as a joker to throw.
    if (back) {
        // Held (selected, in no group) to be thrown in this turn.
        addSelectedCards(card);
        isUpdatedCards = true;
    } else {
        PutInToGroup(card);
    }
}

// The limit is inclusive: at a stake of 10 a joker goes back, above 10 it is grouped.
bool StandardPolicy::throwsBackFromStock(const CardValue& drawn) const { return drawn.isJoker() && stake <= 10; }

// Gives one move per call. A finished discard is wrapped up first, then a seat that has not drawn
// draws, and one that has drawn declares or discards. The view must be observed before all of
// this, since each branch relies on the records and the phase.
rules::Move StandardPolicy::nextMove(const rules::SeatView& view) {
    observe(view);
    const int seat = view.seat;
    // finishTurn runs only in the Discarded phase; when it does not declare, control goes on to
    // the draw or discard below.
    if (phase_ == Phase::Discarded && finishTurn(!view.declared)) return rules::Move::declare(seat, groupValues());
    if (!view.drewThisTurn) {
        // The turn's draw.
        takenFromWaste = nullptr;
        canDiscardCard = false;
        phase_ = Phase::Drawing;
        throwBack_ = drawFromWaste_ = false;
        // Row 7 means the stock, so an empty waste pile leads there as well.
        int row = 7;
        if (view.wasteTop) {
            const CardValue& c = *view.wasteTop;
            row = drawChoiceRow(c);
            const std::string text = std::to_string(c.rank) + " of " + std::to_string(c.suit) + "</color>";
            if (row == 2 || row == 3) log("<color=green>This Card Can Make Seq: " + text);
            if (row == 4) log("<color=green>This Card Can Make Set: " + text);
        }
        if (row == 7) return rules::Move::drawStock(seat);
        // The card itself shows up only in a later view, so its value and the plan for it are
        // noted now.
        drewFromWaste(*view.wasteTop, row == 5);
        return rules::Move::drawWaste(seat);
    }
    // After the draw: a hand of 0 points is declared; otherwise a card goes.
    CalculatePoints();
    if (points == 0) {
        // Has to come before groupValues, which lists grouped cards only: declaring moves a loose
        // joker into a meld, and it would otherwise be absent from the move.
        finishTurn(!view.declared);
        return rules::Move::declare(seat, groupValues());
    }
    if (discardCards.empty()) log("<color=red>No More Discardable Cards</color>");
    // A null pick adds nothing, and a card that is already selected is not added twice, so the
    // test for exactly one card still holds.
    addSelectedCards(GetDiscadableCard());
    std::erase_if(selectedCards, [](const HandCardRef& c) { return !c; });
    // Exactly one card is thrown; anything else throws none.
    HandCard* c = selectedCards.size() == 1 ? selectedCards.front().get() : nullptr;
    canDiscardCard = false;
    // Remembered so that observe can remove this very record when the hand holds two of its value.
    pendingDiscard_ = c;
    phase_ = Phase::Discarding;
    if (!c) return rules::Move::discard(seat, {0, 0});
    return rules::Move::discard(seat, *c->cardValue);
}

// Ends the bot's turn and tells whether it declares. Without a declaration the hand is rearranged
// for the next turn and its points are counted anew.
bool StandardPolicy::finishTurn(bool mayDeclare) {
    takenFromWaste = nullptr;
    // Asked before the lines below change points and canDiscardCard, both of which canDeclare
    // reads.
    const bool declaring = canDeclare() && mayDeclare;
    if (declaring) {
        declared = true;
        points = 0;  // the winner owes nothing
        // A joker taken only to be thrown back lies in no group yet: it
        // joins a meld, as the unmelded jokers of a revealed hand do.
        const bool loose = std::any_of(cardsObj.begin(), cardsObj.end(),
                                       [](const auto& c) { return c && !c->botGroup; });
        if (loose) groupJokers();
    }
    // A declared hand stays as it was declared: re-arranging it could break
    // a meld that the declaration counted.
    if (!declared) UpdateRequiredCards();
    // Counted after the rearranging, because points depend on which cards lie in melds.
    if (!declared) CalculatePoints();
    canDiscardCard = false;
    phase_ = Phase::Waiting;
    return declaring;
}

void StandardPolicy::otherSeatDeclared() {
    if (declared) return;
    // Unmelded jokers join a meld while the hand may still change; the declared flag set next
    // keeps finishTurn from rearranging it.
    groupJokers();
    declared = true;
}

// The winner owes nothing; for other seats each group is updated before the count, so the result
// rests on the groups as they lie now.
int StandardPolicy::settlePoints(bool winner) {
    if (winner)
        points = 0;
    else
        RecountPoints();
    return points;
}

// Lists the hand in display order. A card that lies in no group does not appear.
std::vector<std::vector<CardValue>> StandardPolicy::groupValues() {
    std::vector<std::vector<CardValue>> out;
    for (BotCardGroup* g : displayGroups()) {
        auto& vals = out.emplace_back();
        for (const HandCard* c : g->group)
            if (c && c->cardValue) vals.push_back(*c->cardValue);
    }
    return out;
}

// Runs a rearrangement in portions, one per call. Steps must come in rising order, since each uses
// the groups the last one left, and other numbers do nothing. The sequence is not quite that of
// UpdateRequiredCards: sets are tried both before and after the second suit regrouping, and jokers
// are placed once, in step 7.
void StandardPolicy::updateStep(int step) {
    switch (step) {
        case 0: CreateSeqFindMissing(); break;
        case 1: CheckWithInGrpForRequiredCards(6); break;
        case 2: regroupSuitCards(); break;
        case 3: CreateSeqFindMissing(); break;
        case 4: CountSequences(); CreatTrio(); break;
        case 5: regroupSuitCards(); break;
        case 6: CountSequences(); CreatTrio(); break;
        case 7: PutJokersInSeq(); break;
        // Analysis goes first, since the discard list is gathered from what the groups hold
        // afterwards.
        case 8: AnalyseChangedGroups(); FindDiscardableCards(); clearBotGroups(); findUnmeldedCards(); break;
        case kUpdateSteps:
            isUpdatedCards = true;
            if (canDeclare()) groupJokers();
            break;
        default: break;
    }
}

void StandardPolicy::drewFromWaste(const CardValue& top, bool throwBack) {
    drawFromWaste_ = true;
    drawnWaste_ = top;
    throwBack_ = throwBack;
    // Left null for a card to be thrown back, because GetDiscadableCard refuses to discard the
    // value stored here.
    takenFromWaste = throwBack ? nullptr : makeCard(top.suit, top.rank);
}

// Empties the policy for a new deal and returns the shown group records to the free list for
// reuse.
void StandardPolicy::Reset() {
    clearSelectedCards();
    groupedCards.clear();
    for (BotCardGroup* g : groups_.shown) {
        // Cards are detached before the record is reset, and only those still pointing at this
        // group, so a card that has moved on keeps its link.
        for (HandCard* c : g->group)
            if (c && c->botGroup == g) c->botGroup = nullptr;
        g->reset(this);
        groups_.free.push_back(g);
    }
    groups_.shown.clear();
    displayChanged();
    meldChanged();
    // Comes after the loop above, which still follows the groups' raw pointers to the cards.
    cardsObj.clear();
    canDiscardCard = false;
    dealt_ = false;
    phase_ = Phase::Waiting;
    pendingDiscard_ = nullptr;
}

// ---------------------------------------------------------------- cards

HandCard* StandardPolicy::addCard(CardValueRef value) {
    if (!value) return nullptr;
    // The record has to be owned by a shared_ptr: HandCardRef builds its handle with
    // weak_from_this, which is empty for an object without such an owner.
    auto c = std::make_shared<HandCard>();
    c->cardValue = std::move(value);
    c->name = "Card";
    cardsObj.push_back(c);
    return c.get();
}

// The new card is left selected, because the createGroup without arguments takes its cards from
// the selection.
HandCard* StandardPolicy::arrive(CardValueRef value) {
    HandCard* c = addCard(std::move(value));
    addSelectedCards(c);
    return c;
}

int StandardPolicy::indexOf(const HandCard* c) const {
    for (size_t i = 0; i < cardsObj.size(); ++i)
        if (cardsObj[i].get() == c) return static_cast<int>(i);
    return -1;
}

// Takes the card out of its group's card, missing and discard lists, then out of the selection and
// the hand. The caller must not use the pointer afterwards.
void StandardPolicy::removeCard(HandCard* g) {
    if (!g) return;
    if (BotCardGroup* grp = BotHelper::groupOf(g)) {
        grp->removeCard(g);
        if (g->cardValue) grp->removeMissingCard(*g->cardValue);
        grp->removeDiscardCard(g);
    }
    g->botGroup = nullptr;
    std::erase_if(selectedCards, [&](const HandCardRef& c) { return !c || c.get() == g; });
    // Stays last, since dropping the hand's entry can end the record that the lines above still
    // use.
    std::erase_if(cardsObj, [&](const auto& c) { return !c || c.get() == g; });
}

// Null and repeated cards are ignored, so the hook fires once for each card that really joins the
// selection.
void StandardPolicy::addSelectedCards(HandCard* g) {
    if (!g) return;
    for (const auto& s : selectedCards)
        if (s.get() == g) return;
    selectedCards.emplace_back(g);
    if (hooks.selected) hooks.selected(g);
}

void StandardPolicy::clearSelectedCards() {
    selectedCards.clear();
    if (hooks.selectionCleared) hooks.selectionCleared();
}

// ---------------------------------------------------------------- groups

std::vector<BotCardGroup*> StandardPolicy::displayGroups() {
    // Recycling leaves groups removed during the current frame on the shown list, so they still
    // have to be filtered out below.
    recycleRemoved();
    std::vector<BotCardGroup*> out;
    for (BotCardGroup* g : groups_.shown)
        if (!g->isRemoved()) out.push_back(g);
    return out;
}

void StandardPolicy::recycleRemoved() {
    // Only groups removed in an earlier frame are recycled, so once a frame
    // has looked, nothing more can be due before the next one.
    const long now = frame();
    if (recycledInFrame_ == now) return;
    recycledInFrame_ = now;
    std::erase_if(groups_.shown, [&](BotCardGroup* g) {
        // A group removed in frame 12 stays put for all of frame 12 and is freed by the first call
        // in a later frame. Pointers taken during the frame therefore do not see their record
        // handed out again.
        if (!g->isRemoved() || g->removedInFrame() >= now) return false;
        groups_.free.push_back(g);
        return true;
    });
}

// Hands out a cleared group record and puts it on the shown list, in front if asked. Recycling
// first gives a removed group the chance to be reused before a new one is allocated.
BotCardGroup* StandardPolicy::newGroup(bool first) {
    recycleRemoved();
    BotCardGroup* g;
    if (!groups_.free.empty()) {
        g = groups_.free.back();
        groups_.free.pop_back();
    } else {
        // Records are held through unique_ptr, so their addresses stay valid when the list grows.
        groups_.all.push_back(std::make_unique<BotCardGroup>());
        g = groups_.all.back().get();
    }
    g->reset(this);
    if (first)
        groups_.shown.insert(groups_.shown.begin(), g);
    else
        groups_.shown.push_back(g);
    displayChanged();
    return g;
}

CardValueRef StandardPolicy::valueRef(int suit, int rank) {
    if (suit < 0 || suit > 4 || rank < 0 || rank > 15) return makeCard(suit, rank);
    auto& values = groups_.values;
    if (values.empty()) values.resize(5 * 16);
    // Suits take 16 places each: suit 3 with rank 11 lies at 3 * 16 + 11 = 59. Callers asking for
    // the same value share one object, so a change made through one reference shows in all of
    // them.
    CardValueRef& v = values[static_cast<size_t>(suit * 16 + rank)];
    if (!v) v = makeCard(suit, rank);
    return v;
}

// Copies the handles into a reused list of raw pointers; a handle whose card has left the hand
// goes in as null.
BotCardGroup* StandardPolicy::createGroup(const std::vector<HandCardRef>& cards) {
    std::vector<HandCard*>& list = groups_.refs;
    list.clear();
    for (const auto& r : cards) list.push_back(r.get());
    return createGroup(list);
}

BotCardGroup* StandardPolicy::createGroup(const std::vector<HandCard*>& cards) {
    // The new group copies the list before anything moves.
    if (cards.empty()) return nullptr;
    BotCardGroup* grp = newGroup(false);
    grp->addCards(cards);
    // A group that ended up removed while its cards were added stays out of the analysis list,
    // though its record is still returned.
    if (!grp->isRemoved()) groupedCards.push_back(grp);
    meldChanged();
    return grp;
}

// Groups the current selection and then clears it. The group is shown first, while one made from a
// list is shown last. An empty selection makes no group and returns null.
BotCardGroup* StandardPolicy::createGroup() {
    std::erase_if(selectedCards, [](const HandCardRef& c) { return !c; });
    if (selectedCards.empty()) return nullptr;
    BotCardGroup* grp = newGroup(true);
    grp->addCards(selectedCards);
    if (!grp->isRemoved()) groupedCards.push_back(grp);
    meldChanged();
    clearSelectedCards();
    return grp;
}

void StandardPolicy::sweep(GroupOperation op) {
    // Only the groups present now: groups made by the sweep itself are not
    // visited, groups it empties still are (their operations are harmless).
    recycleRemoved();
    std::vector<BotCardGroup*> local;  // for a sweep inside a sweep
    // An outer sweep keeps the shared list filled while it runs, so an inner one sees that and
    // works on its own list. The clear at the end makes the shared list available again.
    std::vector<BotCardGroup*>& groups = groups_.sweep.empty() ? groups_.sweep : local;
    groups.assign(groups_.shown.begin(), groups_.shown.end());
    for (size_t i = 0; i < groups.size(); ++i) (groups[i]->*op)();
    groups.clear();
}

// ---------------------------------------------------------------- hand building

void StandardPolicy::OnCardDealt() {
    // Starts with one group for each suit value present; a value without cards leaves the
    // selection empty, and createGroup then makes nothing.
    for (int s = 0; s <= 4; ++s) {
        clearSelectedCards();
        for (const auto& r : cardsObj)
            if (HandCard* c = r.get(); c && c->cardValue && c->cardValue->suit == s) addSelectedCards(c);
        createGroup();
    }
    sweep(&BotCardGroup::CreatePureSequence);
    UpdateRequiredCards();
}

// Rearranges the whole hand in one go: runs, missing cards, suit groups, jokers and sets, then the
// discard list. Jokers get a second turn after CreatTrio, because the groups it makes can be just
// one joker short. The closing steps read the finished groups and so cannot move forward.
void StandardPolicy::UpdateRequiredCards() {
    CreateSeqFindMissing();
    CheckWithInGrpForRequiredCards(6);
    regroupSuitCards();
    CreateSeqFindMissing();
    regroupSuitCards();
    PutJokersInSeq();
    CreatTrio();
    PutJokersInSeq();
    AnalyseChangedGroups();
    FindDiscardableCards();
    clearBotGroups();
    findUnmeldedCards();
    isUpdatedCards = true;
    if (canDeclare()) groupJokers();
}

void StandardPolicy::AnalyseChangedGroups() {
    // The steps that sweep the analysis run only now and then (the joker
    // steps without a joker or a pure run, the sets without the melding):
    // what the suit regrouping made or left is analysed here.
    recycleRemoved();
    std::vector<BotCardGroup*>& groups = groups_.changed;
    groups.clear();
    // Gathered before any analysis starts, so a change to the shown list meanwhile does not
    // disturb this walk.
    for (BotCardGroup* g : groups_.shown)
        if (!g->isRemoved() && g->needsAnalysis()) groups.push_back(g);
    for (BotCardGroup* g : groups) g->FindMissingCards();
    groups.clear();
}

// Each sweep takes a fresh list of groups, so groups made by one are visited by the next.
void StandardPolicy::CreateSeqFindMissing() {
    sweep(&BotCardGroup::CreateSequences);
    sweep(&BotCardGroup::CreatePureSequence);
    sweep(&BotCardGroup::FindMissingCards);
}

// Lets groups claim the cards they need from groups that are not melds, pass after pass until one
// claims nothing. The argument is the starting count, not the limit: starting at 6, passes 6 to 12
// can run, seven in all.
void StandardPolicy::CheckWithInGrpForRequiredCards(int maxItr) {
    // A loop rather than the call to itself: the same passes, the same bound.
    for (int itr = maxItr;; ++itr) {
        if (itr > 12) {
            log("<color=red>Force Stoping Recursive Call</color>");
            return;
        }
        log("<color=orange>Checking With in Group</color>");
        std::vector<HandCard*>& taken = groups_.taken;
        taken.clear();
        bool changed = false;
        // Nothing moves during the walk, so each card's standing is read once.
        auto& hand = groups_.standing;
        hand.clear();
        for (const auto& cr : cardsObj) {
            HandCard* c = cr.get();
            if (!c) continue;
            BotCardGroup* g = BotHelper::groupOf(c);
            // A card in no group cannot be claimed, which also leaves a joker held for throwing
            // back alone.
            hand.push_back({c, g && !g->isMeld(), BotHelper::isJoker(c)});
        }
        auto& groups = groups_.claimers;
        groups.assign(groupedCards.begin(), groupedCards.end());
        for (BotCardGroup* G : groups) {
            if (!G) continue;
            const bool meldGroup = G->isMeld();
            for (const auto& st : hand) {
                HandCard* c = st.card;
                if (!st.claimable) continue;
                if (st.joker && meldGroup) continue;
                // Claims are settled in the order of groupedCards: if two groups need the same 8,
                // the first gets it and the second must find another copy.
                if (std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
                if (!G->isRequired(c)) continue;
                G->addCardWithIn(c);
                G->removeMissingCard(*c->cardValue);
                taken.push_back(c);
                changed = true;
                if (logWanted()) {
                    std::string line = "This Group: ";
                    line += "BotGroup";  // the name of a group's display object (Bot::kGroupObjectName)
                    log(line);
                    log("Required This Card: " + c->name);
                }
            }
        }
        // The claims recorded during the walk are carried out now, after every group has been
        // asked; analysis then shows what is still missing.
        sweep(&BotCardGroup::AddCardsInGroup);
        sweep(&BotCardGroup::FindMissingCards);
        if (!changed) return;
    }
}

// Gathers cards outside melds and run candidates into new groups by suit, which also draws cards
// out of set candidates. A suit with a single such card gets no group.
void StandardPolicy::regroupSuitCards() {
    log("Creating Group of Discard cards");
    // TryToMakeSet uses the same buckets, indexed by rank, so old entries must be cleared first.
    auto& buckets = groups_.buckets;
    for (int s = 0; s < 5; ++s) buckets[s].clear();
    for (const auto& r : cardsObj) {
        HandCard* c = r.get();
        if (!c || !c->cardValue) continue;
        if (c->cardValue->rank == 0 || BotHelper::isPartOfMeld(c) || BotHelper::canMakeSequence(c)) continue;
        const int s = c->cardValue->suit;
        if (s >= 1 && s <= 4) buckets[s].push_back(c);
    }
    for (int s = 1; s <= 4; ++s)
        if (buckets[s].size() >= 2) createGroup(buckets[s]);
}

// Groups loose cards of equal rank, two being enough. Run candidates are left alone.
void StandardPolicy::TryToMakeSet() {
    auto& buckets = groups_.buckets;
    for (auto& b : buckets) b.clear();
    for (const auto& r : cardsObj) {
        HandCard* c = r.get();
        if (!c || !c->cardValue) continue;
        if (BotHelper::isPartOfMeld(c) || BotHelper::canMakeSequence(c) || c->cardValue->rank == 0) continue;
        const int rank = c->cardValue->rank;
        if (rank < 2 || rank > 14) continue;
        auto& b = buckets[rank];
        const bool twin = std::any_of(b.begin(), b.end(), [&](const HandCard* o) {
            return o && o->cardValue->equals(*c->cardValue);
        });
        // A set needs different suits, so a second copy stays out: two 9s of suit 1 and one of
        // suit 3 give a group of two.
        if (!twin) b.push_back(c);
    }
    for (int rank = 2; rank <= 14; ++rank)
        if (buckets[rank].size() >= 2) createGroup(buckets[rank]);
}

// Sets are built only once the hand has its required melding; until then this does nothing.
void StandardPolicy::CreatTrio() {
    if (!hasRequiredMelding()) return;
    TryToMakeSet();
    sweep(&BotCardGroup::FindMissingCards);
}

void StandardPolicy::findAvailableJokers() {
    availableJokers.clear();
    for (const auto& r : cardsObj) {
        HandCard* c = r.get();
        if (!c || !BotHelper::isJoker(c)) continue;
        BotCardGroup* g = BotHelper::groupOf(c);
        // A joker is free when it is unmelded, lies among jokers only, or can be split off its
        // meld. The list lasts until the next call, and the draw choice relies on it.
        if (!BotHelper::isPartOfMeld(c) || (g && g->isAllJokers()) || (g && g->canSplit(c))) availableJokers.push_back(r);
    }
}

void StandardPolicy::CountSequences() {
    pureSeq = seconSeq = 0;
    for (const BotCardGroup* g : groupedCards) {
        if (!g) continue;
        if (g->meld == Enums::Meld::PrimeRun) ++pureSeq;
        if (g->meld == Enums::Meld::SecondRun) ++seconSeq;
    }
    totalSeq = pureSeq + seconSeq;
}

// Gives free jokers to groups that lack exactly one, provided the hand has a pure run. The runs
// are counted before the early return, so the counts are fresh even when no joker is free.
void StandardPolicy::PutJokersInSeq() {
    findAvailableJokers();
    CountSequences();
    if (availableJokers.empty() || pureSeq == 0) return;
    const auto jokers = availableJokers;
    for (const auto& j : jokers) {
        HandCard* joker = j.get();
        if (!joker) continue;
        BotCardGroup* target = nullptr;
        // The search starts again for each joker, as the one just added may have changed what its
        // group needs.
        for (BotCardGroup* g : groupedCards)
            if (g && !g->isMeld() && g->requiredJoker == 1 && !g->isAllJokers()) {
                target = g;
                break;
            }
        if (target) target->addCard(joker);
    }
    sweep(&BotCardGroup::FindMissingCards);
}

void StandardPolicy::clearBotGroups() {
    // The version moves on only if something was erased; otherwise the cached melding result stays
    // valid.
    if (std::erase_if(groupedCards, [](const BotCardGroup* g) { return !g || g->group.empty(); })) meldChanged();
}

// ---------------------------------------------------------------- discard choice and declaring

void StandardPolicy::addDiscardard(const std::vector<HandCardRef>& cards) {
    for (const auto& c : cards) discardCards.push_back(c);
}

void StandardPolicy::clearDiscardCards() { discardCards.clear(); }

// Rebuilds the list from the groups' own discards. The sort matters, since GetDiscadableCard reads
// the list from its end.
void StandardPolicy::FindDiscardableCards() {
    clearDiscardCards();
    for (const BotCardGroup* g : groupedCards)
        if (g) addDiscardard(g->discardCard);
    // Entries for cards that have left the hand meanwhile cannot be thrown.
    std::erase_if(discardCards, [](const HandCardRef& c) { return !c; });
    BotHelper::SortCards(discardCards);
}

// Tries its rules from the least harmful discard to the most, and the first match wins: the
// selected card, a loose duplicate, the discard list, loose cards, set candidates, run candidates
// and finally a pick by the range hook. Null comes back only for an empty hand.
HandCard* StandardPolicy::GetDiscadableCard() {
    using H = BotHelper;
    // Every rule passes over the value just taken from the waste pile.
    const CardValue* kept = takenFromWaste.get();
    auto mayGo = [kept](const HandCard* c) { return c && !(kept && c->cardValue->equals(*kept)); };
    std::erase_if(selectedCards, [](const HandCardRef& c) { return !c; });
    // A card placed by TryToMakeSeq or TryToMakeInitSeq may still be selected here. The selection
    // is cleared in any case, and the tests below decide whether the card may go.
    if (selectedCards.size() == 1) {
        HandCard* c = selectedCards.front().get();
        clearSelectedCards();
        // A joker the placement put into a group was kept; only the one taken
        // to be thrown back (in no group) goes.
        const bool keptJoker = c && H::isJoker(c) && H::groupOf(c);
        if (mayGo(c) && !H::isPartOfMeld(c) && !H::isProtected(c) && !keptJoker) return c;
    }
    std::erase_if(discardCards, [](const HandCardRef& c) { return !c; });
    H::SortCards(discardCards);

    for (const auto& r : cardsObj) {
        HandCard* c = r.get();
        if (mayGo(c) && H::hasDuplicateCards(*c->cardValue, cardsObj) && !H::isJoker(c) && !H::isPartOfMeld(c) &&
            !H::isProtected(c))
            return c;
    }
    // High cards go first. If the list ends with a 12 and then a 4, the 4 is passed over and the
    // 12 is returned; the next loop drops the rank limit.
    for (auto it = discardCards.rbegin(); it != discardCards.rend(); ++it) {
        HandCard* c = it->get();
        if (mayGo(c) && !H::isJoker(c) && c->cardValue->rank >= 10 && !H::isProtected(c)) return c;
    }
    for (auto it = discardCards.rbegin(); it != discardCards.rend(); ++it) {
        HandCard* c = it->get();
        if (mayGo(c) && !H::isJoker(c) && !H::isProtected(c)) return c;
    }
    log("<color=red>Discarding Un Melded Card From Object</coloe>");
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); mayGo(c) && !H::isJoker(c) && !H::isPartOfMeld(c) && !H::isProtected(c)) return c;
    log("<color=red>Discarding Card From Possible Set </coloe>");
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); mayGo(c) && !H::isPartOfMeld(c) && !H::isJoker(c) && !H::canMakeSequence(c)) return c;
    log("<color=red>Discarding Card From Possible Sequence</coloe>");
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); mayGo(c) && !H::isPartOfMeld(c) && !H::isJoker(c)) return c;
    log("<color=red>Discarding Random Card From Object</coloe>");
    std::erase_if(cardsObj, [](const HandCardRef& c) { return !c; });
    // The value taken from the waste pile is spared as long as another card exists. Without a
    // range hook the first candidate is taken.
    std::vector<HandCard*> any;
    for (const auto& r : cardsObj)
        if (mayGo(r.get())) any.push_back(r.get());
    if (any.empty())
        for (const auto& r : cardsObj) any.push_back(r.get());
    if (any.empty()) return nullptr;
    return any[static_cast<size_t>(hooks.range ? hooks.range(0, static_cast<int>(any.size())) : 0)];
}

// Tries to use up the last loose card by grouping it with the free jokers. The result counts the
// list after jokers were added, so one loose card and two jokers return 3.
int StandardPolicy::findUnmeldedCards() {
    findAvailableJokers();
    std::vector<HandCard*>& L = groups_.cards;
    L.clear();
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); c && !BotHelper::isPartOfMeld(c) && !BotHelper::isJoker(c)) L.push_back(c);
    if (L.size() == 1 && availableJokers.size() >= 2) {
        for (const auto& j : availableJokers) L.push_back(j.get());
        createGroup(L);
    } else if (L.size() == 2 && canDiscardCard && availableJokers.size() >= 2) {
        // Of two loose cards the first in the hand is left over as the coming discard, and the
        // second joins the jokers.
        L.erase(L.begin());
        for (const auto& j : availableJokers) L.push_back(j.get());
        createGroup(L);
    }
    return static_cast<int>(L.size());
}

void StandardPolicy::groupJokers() {
    // This list is shared with findUnmeldedCards, so neither method may run while the other still
    // uses it.
    std::vector<HandCard*>& J = groups_.cards;
    J.clear();
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); c && BotHelper::isJoker(c) && !BotHelper::isPartOfMeld(c)) J.push_back(c);
    if (J.empty()) return;
    // Runs that are not pure and sets are preferred; a pure run receives the jokers only if no
    // such meld exists, and without any meld they stay where they are.
    for (BotCardGroup* g : groupedCards)
        if (g && (g->meld == Enums::Meld::SecondRun || g->meld == Enums::Meld::Set)) {
            g->addCards(J);
            return;
        }
    for (BotCardGroup* g : groupedCards)
        if (g && g->isMeld()) {
            g->addCards(J);
            return;
        }
}

// On its turn a hand may declare at 0 points, as last counted, or while a discard is due and at
// most one card other than a joker is loose. That card is the one to throw: 13 melded cards and
// one loose one pass, two loose ones do not.
bool StandardPolicy::canDeclare() {
    if (!onTurn) return false;
    if (points == 0) return true;
    if (!canDiscardCard) return false;
    int loose = 0;
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); c && !BotHelper::isPartOfMeld(c) && !BotHelper::isJoker(c)) ++loose;
    return loose <= 1;
}

// The answer is cached until the meld version changes, so code that changes groupedCards has to
// call meldChanged or this returns an outdated result.
bool StandardPolicy::hasRequiredMelding() const {
    if (meldingCacheVersion_ != meldVersion_) {
        meldingCache_ = BotHelper::hasRequiredMelding(groupedCards);
        meldingCacheVersion_ = meldVersion_;
    }
    return meldingCache_;
}

void StandardPolicy::CalculatePoints() {
    points = 0;
    const bool melded = hasRequiredMelding();
    for (const auto& r : cardsObj) {
        HandCard* c = r.get();
        if (!c || !c->cardValue) continue;
        // Melds save points only once the required melding is there; before that their cards count
        // like loose ones.
        if (melded && BotHelper::isPartOfMeld(c)) continue;
        points += c->cardValue->GetPoints();
    }
    points = meld::cappedPoints(points);
}

void StandardPolicy::RecountPoints() {
    // Walks a copy, so that an update changing groupedCards cannot invalidate the loop.
    const std::vector<BotCardGroup*> groups = groupedCards;
    for (BotCardGroup* grp : groups)
        if (grp) grp->UpdateGroup();
    CalculatePoints();
}

// ---------------------------------------------------------------- draw evaluation

bool StandardPolicy::isMakingSeq(const CardValue& cv) const { return BotHelper::isMakingSeq(cv, cardsObj); }

std::vector<CardValueRef> StandardPolicy::getMakingSeq(const CardValue& cv) const {
    return BotHelper::getMakingSeq(cv, cardsObj);
}

// Depends on the free jokers found by the last findAvailableJokers call.
bool StandardPolicy::isMakingSeqWithJoker(const CardValue& cv) const {
    return !availableJokers.empty() && BotHelper::isMakingSeqWithJoker(cv, cardsObj);
}

bool StandardPolicy::isMakingSetWithJoker(const CardValue& cv) const {
    return !availableJokers.empty() && BotHelper::isMakingSetWithJoker(cv, cardsObj);
}

// Finds a place for a drawn card, best fit first, and then rearranges the hand. The card must be
// in the hand and selected already, since the fallback branches call createGroup on the selection.
void StandardPolicy::PutInToGroup(HandCard* card) {
    if (!card || !card->cardValue) return;
    const CardValue& cv = *card->cardValue;
    log("Try To Fit Card In Groups");
    if (BotHelper::isRequired(cv, groupedCards)) {
        // The card is about to join an existing group, so it must not remain as the selected card.
        clearSelectedCards();
        for (BotCardGroup* g : groupedCards)
            if (g && g->isRequired(cv)) {
                // The group may empty itself meanwhile: the record stays
                // until the frame ends, as the list it was found in changes.
                g->addCard(card);
                g->CreatePureSequence();
                break;
            }
        UpdateRequiredCards();
        return;
    }
    // The drawn card is in the hand already, so this means a second copy exists.
    if (BotHelper::hasDuplicateCards(cv, cardsObj)) {
        log("You can Discard this Card");
        createGroup();
    } else if (TryToMakeSeq(card)) {
        log("Pure Sequence Created");
    } else if (TryToMakeInitSeq(card)) {
        log("Initial Sequence Created");
    } else if (cv.isJoker()) {
        clearSelectedCards();
        addSelectedCards(card);
        // Being in a group marks the joker as kept, so GetDiscadableCard will not throw it.
        createGroup();
        TryToMakeSeqWithJoker();
    } else {
        log("You can Discard this Card");
        createGroup();
    }
    UpdateRequiredCards();
}

// Builds a group from the card and the first pair that completes a run: a 5 with 6 and 7 of its
// suit in hand becomes one group of three.
bool StandardPolicy::TryToMakeSeq(HandCard* card) {
    const auto pair = getMakingSeq(*card->cardValue);
    if (pair.empty()) return false;
    std::vector<HandCardRef> cards{HandCardRef(card)};
    for (const auto& v : pair) {
        HandCard* c = BotHelper::firstWithValue(*v, cardsObj);
        if (!c) return false;
        cards.emplace_back(c);
    }
    log("<color=orange>Making Seq From Waste pile</color>");
    createGroup(cards);
    return true;
}

bool StandardPolicy::TryToMakeInitSeq(HandCard* card) {
    const CardValue& cv = *card->cardValue;
    for (const auto& r : cardsObj)
        if (HandCard* c = r.get(); c && c != card && c->cardValue->equals(cv)) return false;
    const auto [lo, hi] = BotHelper::neighbours(cv.rank);
    HandCard* n = nullptr;
    for (const auto& r : cardsObj) {
        HandCard* c = r.get();
        // For an 8 this takes the first 7 or 9 of its suit in hand order. If that card is melded
        // the attempt ends, even when the other neighbour is loose.
        if (c && c->cardValue->suit == cv.suit && (c->cardValue->rank == lo || c->cardValue->rank == hi)) {
            n = c;
            break;
        }
    }
    if (!n) return false;
    log("Found Nearest Card");
    if (BotHelper::isPartOfMeld(n)) return false;
    log("Creating group with nearest cards");
    createGroup({HandCardRef(n), HandCardRef(card)});
    return true;
}

void StandardPolicy::TryToMakeSeqWithJoker() {
    findAvailableJokers();
    if (availableJokers.empty() || pureSeq == 0) return;
    if (std::erase_if(groupedCards, [](const BotCardGroup* g) { return !g; })) meldChanged();
    if (groupedCards.empty()) return;
    auto candidate = [](const BotCardGroup* g) { return !g->isMeld() && g->requiredJoker == 1; };
    BotCardGroup* best = groupedCards.front();
    for (size_t i = 1; i < groupedCards.size(); ++i) {
        // Among groups lacking one joker the one with the most points wins, and a tie keeps the
        // earlier: 12, 20 and 15 points select the 20.
        BotCardGroup* h = groupedCards[i];
        if (!candidate(best))
            best = h;
        else if (candidate(h) && h->points > best->points)
            best = h;
    }
    if (best->isMeld()) return;
    const auto shownAt = std::find(groups_.shown.begin(), groups_.shown.end(), best) - groups_.shown.begin();
    if (logWanted()) log("Adding Joker To group: " + std::to_string(shownAt));
    best->addCard(availableJokers.front().get());
}

// ---------------------------------------------------------------- turn

int StandardPolicy::drawChoiceRow(const CardValue& c) {
    // Rows are tested in order and the first match counts, so a joker that fits a group or run as
    // a plain card never reaches the joker rows. Rows 1 to 6 take the waste card, and of these
    // only row 5 plans to throw it back. With no seat gone, an otherwise useless joker gives row 5
    // at a stake of 50 and row 6 at 200.
    if (BotHelper::isRequired(c, groupedCards)) return 1;
    if (BotHelper::isMakingSeq(c, cardsObj)) return 2;
    if (pureSeq > 0 && isMakingSeqWithJoker(c)) return 3;
    if (hasRequiredMelding() && isMakingSetWithJoker(c)) return 4;
    // Once a seat has left the round (a drop) only bots play on, and a joker
    // each of them took only to throw it back would never leave the pile:
    // then the joker is kept.
    if (c.isJoker() && stake <= 100 && !anySeatLeft) return 5;
    if (c.isJoker()) return 6;
    return 7;
}

