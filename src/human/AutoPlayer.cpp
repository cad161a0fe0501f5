/*
 * Plays a seat through the same User actions its buttons call, one decision for each step(). A
 * turn spreads over several calls: draw from the waste or the stock, arrange the hand into groups,
 * then discard, with the declare button looked at before each of these. The solver policy asks the
 * rules code for its draw and its groups, and plan_ carries the chosen throw from arrange to
 * discard; the simple policy uses groupWants and planGroups instead. turnCounter_ and
 * arrangedTurn_ keep the arranging to once a turn, ahead of the throw.
 */
#include "human/AutoPlayer.h"

#include <algorithm>

#include "engine/Object.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "rules/HandAdvice.h"
#include "rules/MeldRules.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/Waste.h"

namespace {

// Reads the meld its group stored when it was last classified, so the answer is as fresh as that
// group's last update. A card in no group counts as outside a meld.
bool inMeld(const Card* c) {
    if (!c) return false;
    eng::GameObject* g = c->groupParent.get();
    CardGroup* grp = g ? g->getComponent<CardGroup>() : nullptr;
    return grp && grp->isMeld();
}

std::vector<CardValueRef> handValues(const User& u) { return u.handValues(); }

// The cut rank, 0 before the cut.
int wildRank() {
    Dealer* d = Dealer::instance;
    Card* j = d ? d->joker.get() : nullptr;
    return j && j->cardValue ? j->cardValue->rank : 0;
}

}  // namespace

bool AutoPlayer::solverTakes(const std::vector<CardValueRef>& hand, const CardValueRef& card, int wild) {
    return advice::takesWaste(hand, card, wild);
}

void AutoPlayer::arrangeAs(User& u, const meld::HandSolution& s) { u.arrangeInto(advice::handGroups(s)); }

// An empty waste (null top) gives false, which sends step() to the stock. The simple policy needs
// just one of the present groups to want the card.
bool AutoPlayer::takeWaste(User& u, const CardValueRef& top) const {
    if (!top) return false;
    if (policy_ == Policy::Solver) return solverTakes(handValues(u), top, wildRank());
    for (const auto& g : u.groupedCards)
        if (g && groupWants(g->values(), top)) return true;
    return false;
}

// Works on a copy, so the real group is untouched. The values are sorted before classifying, as
// CardGroup::updateGroup does with its own cards. A group of one is refused at once: with the new
// card it would hold only two.
bool AutoPlayer::groupWants(const std::vector<CardValueRef>& group, const CardValueRef& card) {
    if (!card || group.size() < 2) return false;
    meld::Cards vals = group;
    vals.push_back(card);
    meld::sortGroupOrder(vals);
    return meld::isMeld(meld::classify(vals, meld::Variant::Human).meld);
}

// Greedy: each stage takes cards the earlier stages left unused, so the order of the stages is
// their priority. The result lists runs, sets, joker melds, near-runs and pairs, then one last
// group with all the leftovers; only null entries appear in no group.
std::vector<std::vector<int>> AutoPlayer::planGroups(const std::vector<CardValueRef>& cards) {
    const int n = static_cast<int>(cards.size());
    std::vector<bool> used(static_cast<size_t>(n), false);
    std::vector<std::vector<int>> runs, sets, jokerMelds, partial;
    auto natural = [&](int i) { return cards[static_cast<size_t>(i)] && !cards[static_cast<size_t>(i)]->isJoker(); };
    auto cv = [&](int i) -> const CardValue& { return *cards[static_cast<size_t>(i)]; };

    // 1. Pure runs, longest first, per suit (Ace high or low, never both).
    for (int suit = 1; suit <= 4; ++suit) {
        // Each round that finds a run marks at least three cards used, so the loop ends. A second
        // copy of a card waits for a later round: two copies of 5 6 7 in one suit give two runs.
        for (;;) {
            // Maps a rank to the index of a card holding it, -1 for none. Fifteen places let ranks
            // 1 to 14 index it directly.
            int at[15];
            std::fill(std::begin(at), std::end(at), -1);
            for (int i = 0; i < n; ++i)
                if (!used[static_cast<size_t>(i)] && natural(i) && cv(i).suit == suit && at[cv(i).rank] < 0)
                    at[cv(i).rank] = i;
            // The Ace has rank 14; copying it to 1 lets the same scan find A 2 3 as well as Q K A.
            // Both places hold one card, so a run starting at 1 must stop before 14 or it would
            // list that card twice.
            at[1] = at[14];
            int bestLo = 0, bestLen = 0;
            for (int lo = 1; lo <= 14; ++lo) {
                int len = 0;
                while (lo + len <= 14 && at[lo + len] >= 0 && !(lo == 1 && lo + len == 14)) ++len;
                // On equal lengths the lower start stays. With A 2 3 Q K in one suit, starts 1 and
                // 12 both give three cards, so the Ace goes to 2 3, and Q K is left for the later
                // stages.
                if (len > bestLen) {
                    bestLen = len;
                    bestLo = lo;
                }
            }
            if (bestLen < 3) break;
            std::vector<int> run;
            for (int r = bestLo; r < bestLo + bestLen; ++r) run.push_back(at[r]);
            for (int i : run) used[static_cast<size_t>(i)] = true;
            runs.push_back(run);
        }
    }
    // One long run makes two sequences.
    if (runs.size() == 1 && runs[0].size() >= 6) {
        // The last three cards split off, the rest stay in front: a run of seven becomes four and
        // three. Six is the least that leaves both parts with three.
        std::vector<int> tail(runs[0].end() - 3, runs[0].end());
        runs[0].resize(runs[0].size() - 3);
        runs.push_back(tail);
    }

    // 2. Natural sets of distinct suits.
    for (int rank = 2; rank <= 14; ++rank) {
        std::vector<int> set;
        for (int i = 0; i < n; ++i) {
            if (used[static_cast<size_t>(i)] || !natural(i) || cv(i).rank != rank) continue;
            // A second copy in a suit already taken stays unused and can still serve a later
            // stage.
            if (std::none_of(set.begin(), set.end(), [&](int j) { return cv(j).suit == cv(i).suit; })) set.push_back(i);
        }
        if (set.size() >= 3) {
            for (int i : set) used[static_cast<size_t>(i)] = true;
            sets.push_back(set);
        }
    }

    // 3. Jokers complete near-runs, then pairs.
    std::vector<int> jokers;
    for (int i = 0; i < n; ++i)
        if (!used[static_cast<size_t>(i)] && cards[static_cast<size_t>(i)] && !natural(i)) jokers.push_back(i);
    // Looks again at used on every call, so callers must mark the returned cards before asking for
    // another pair, or they get the same one back. {-1, -1} means none is left.
    auto findPair = [&](bool sameSuit) -> std::pair<int, int> {
        for (int a = 0; a < n; ++a) {
            if (used[static_cast<size_t>(a)] || !natural(a)) continue;
            for (int b = 0; b < n; ++b) {
                if (b == a || used[static_cast<size_t>(b)] || !natural(b)) continue;
                if (sameSuit) {
                    // Only a positive distance counts, so a is the lower card: 5 and 7 give 2,
                    // with one rank missing between them. An Ace is 14 here, so it pairs with Q or
                    // K but not with 2 (2 - 14 = -12).
                    const int d = cv(b).rank - cv(a).rank;
                    if (cv(a).suit == cv(b).suit && (d == 1 || d == 2)) return {a, b};
                } else if (cv(a).rank == cv(b).rank && cv(a).suit != cv(b).suit) {
                    return {a, b};
                }
            }
        }
        return {-1, -1};
    };
    // Shared by both passes, so pairs of equal rank get only the jokers that near-runs did not
    // use. With 5 6 in one suit, two 9s of different suits and a single joker, the joker goes to 5
    // 6.
    size_t nextJoker = 0;
    for (bool sameSuit : {true, false}) {
        while (nextJoker < jokers.size()) {
            auto [a, b] = findPair(sameSuit);
            if (a < 0) break;
            const int j = jokers[nextJoker++];
            used[static_cast<size_t>(a)] = used[static_cast<size_t>(b)] = used[static_cast<size_t>(j)] = true;
            jokerMelds.push_back({a, b, j});
        }
    }
    std::vector<int> spareJokers(jokers.begin() + static_cast<long>(nextJoker), jokers.end());
    // Marked used so that they do not turn up again among the leftovers; they are placed further
    // down.
    for (int j : spareJokers) used[static_cast<size_t>(j)] = true;

    // 4. Two-card near-runs and pairs wait for their third card.
    for (bool sameSuit : {true, false}) {
        for (;;) {
            auto [a, b] = findPair(sameSuit);
            if (a < 0) break;
            used[static_cast<size_t>(a)] = used[static_cast<size_t>(b)] = true;
            partial.push_back({a, b});
        }
    }

    std::vector<std::vector<int>> out;
    for (auto* list : {&runs, &sets, &jokerMelds}) out.insert(out.end(), list->begin(), list->end());
    // Spare jokers go with a meld that is not a pure run, else stay together.
    if (!spareJokers.empty()) {
        if (!jokerMelds.empty() || !sets.empty()) {
            // The runs were put in first, so this index is the first set or, without sets, the
            // first joker meld. The condition above guarantees that one exists.
            auto& target = out[runs.size()];
            target.insert(target.end(), spareJokers.begin(), spareJokers.end());
        } else {
            out.push_back(spareJokers);
        }
    }
    out.insert(out.end(), partial.begin(), partial.end());
    std::vector<int> rest;
    for (int i = 0; i < n; ++i)
        if (!used[static_cast<size_t>(i)] && cards[static_cast<size_t>(i)]) rest.push_back(i);
    if (!rest.empty()) out.push_back(rest);
    return out;
}

void AutoPlayer::arrange(User& u) {
    if (policy_ == Policy::Solver) {
        plan_ = meld::solveHand(handValues(u), wildRank(), meld::Throw::Best);
        arrangeAs(u, plan_);
        return;
    }
    // Filled side by side, so an index from planGroups points to the same card in both lists.
    std::vector<eng::Ref<Card>> hand;
    std::vector<CardValueRef> values;
    for (const auto& r : u.cardsObj)
        if (Card* c = r.get(); c && c->cardValue) {
            hand.push_back(r);
            values.push_back(c->cardValue);
        }
    for (const auto& plan : planGroups(values)) {
        // OnGroupCards works on the selection, so each group starts from an empty one; otherwise
        // cards of the previous plan could be mixed in.
        u.removeAllSelectedCards();
        for (int i : plan)
            if (Card* c = hand[static_cast<size_t>(i)].get()) u.addSelectedCards(c);
        u.OnGroupCards();
    }
    u.removeAllSelectedCards();
}

bool AutoPlayer::discard(User& u) {
    Card* pick = nullptr;
    // A complete hand is declared by the button (offered once it is
    // arranged); otherwise the solver's card goes.
    if (policy_ == Policy::Solver && plan_.discard)
        for (const auto& r : u.cardsObj)
            if (Card* c = r.get(); c && c->cardValue == plan_.discard) pick = c;
    // Without a solver card, the first pass looks only outside melds; the second takes any card,
    // for a hand that is all melds. Equal points keep the card found first.
    for (bool outsideMelds : {true, false}) {
        if (pick) break;
        for (const auto& r : u.cardsObj) {
            Card* c = r.get();
            if (!c || !c->cardValue || (outsideMelds && inMeld(c))) continue;
            if (!pick || c->cardValue->GetPoints() > pick->cardValue->GetPoints()) pick = c;
        }
        if (pick) break;
    }
    if (!pick) return false;
    u.removeAllSelectedCards();
    u.addSelectedCards(pick);
    u.OnDiscardCard();
    return true;
}

// The order of the checks matters: the declare button comes before the turn check because another
// seat's declaration can call for an answer out of turn.
bool AutoPlayer::step() {
    User* u = User::instance;
    BoardManager* bm = BoardManager::instance;
    if (!u || !bm || u->declared || u->dropped()) return false;
    // After another seat's declaration the hand is shown as the solver
    // arranges it.
    if (policy_ == Policy::Solver && bm->isDecalred && !shown_ && !u->cardInFlight()) {
        shown_ = true;
        arrangeAs(*u, meld::solveHand(handValues(*u), wildRank(), meld::Throw::None));
        return true;
    }
    // The button also shows for one frame after a discard that left one
    // unmelded card; a declaration needs the seat's own turn (or another
    // seat's declaration).
    if (eng::GameObject* db = u->declareButton.get();
        db && db->activeInHierarchy() && (bm->isDecalred || u->canDeclare())) {
        u->OnDeclared();
        return true;
    }
    if (bm->isDecalred) return false;
    if (bm->currentTurn != u->playerID) {
        inTurn_ = false;
        return false;
    }
    // Counts a turn once, on the first call that sees it, even if a card in flight then holds up
    // the play.
    if (!inTurn_) {
        inTurn_ = true;
        ++turnCounter_;
    }
    if (u->cardInFlight()) return false;
    // A person waits for the wild joker before playing the first turn.
    if (Dealer* d = Dealer::instance; d && (!d->joker || !d->joker->cardValue)) return false;
    // At or after the chosen turn: with dropAtTurn 2, a drop the table refuses on turn 2 is tried
    // again on later turns.
    if (dropAtTurn > 0 && turnCounter_ >= dropAtTurn && u->canDrawCard && u->canDrop()) {
        u->OnDrop();
        return true;
    }
    if (u->canDrawCard) {
        Waste* w = Waste::instance;
        if (takeWaste(*u, w ? w->getCardValue() : nullptr))
            u->OnDrawFromWastePile();
        else
            u->OnDrawFromStockPile();
        if (u->canDrawCard) u->OnDrawFromWastePile();  // an empty stock
        return true;
    }
    if (u->canDiscardCard) {
        // Arranging uses up this call, so the next one checks the declare button with the hand
        // arranged before any card is thrown.
        if (arrangedTurn_ != turnCounter_) {
            arrange(*u);
            arrangedTurn_ = turnCounter_;
            return true;
        }
        return discard(*u);
    }
    return false;
}
