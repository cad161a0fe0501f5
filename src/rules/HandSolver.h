#pragma once
// Hand solver: the arrangement of a hand into groups that scores the fewest
// points, and for a drawn hand the card to throw.
//
// Contract
//  - Pure: reads card values only (no scene, no seat, no random numbers) and
//    changes none of them. The same hand always gives the same answer, and
//    the answer holds the caller's own values.
//  - Jokers: printed jokers, every card whose joker flag is set, and every
//    card of wildRank (0 while no rank is cut).
//  - One rule book: whether a group is a meld, and which kind, is always
//    meld::classify's verdict on that group, so the solver and the hand's
//    groups never disagree.
//  - Points are counted as the human's hand counts them: with the required
//    melding (a PrimeRun and at least two runs, PrimeRun or SecondRun, among
//    the groups) the cards in no meld group; without it every card, meld
//    groups included; at most kMaxPoints.
//  - Exact: no arrangement of the same cards scores fewer points. Among the
//    arrangements of fewest points it keeps the fewest cards out of melds
//    (jokers included), so a finished hand is arranged to be declared at
//    once. Without the required melding the points do not depend on the
//    groups; the melds shown are then those covering the most points.
//  - Throw::Best (a drawn hand of 14): one card is left out to be thrown.
//    The result is the best arrangement of the other cards over every choice
//    of that card; points and groups are those of the hand after the throw.
//    Among equal choices a natural card is thrown before a joker, and of
//    cards of equal points the one with the fewest neighbours left (cards of
//    its suit up to two ranks away, cards of its rank).
//  - Search space: groups of three or more cards whose natural cards are
//    either of one suit, no two alike, and fit with the group's jokers in a
//    window of consecutive ranks (the Ace below the 2 or above the King), or
//    of one rank in different suits, or none; each with every choice of the
//    hand's jokers that may complete it. Every meld the rules accept has
//    that shape; the solver's test compares it with a search over every
//    partition of thousands of hands, each group judged by the rules.
//  - Size: at most kMaxCards cards. A larger hand is not solved: the result
//    has solved == false and every card in deadwood.
#include <vector>

#include "rules/MeldRules.h"

namespace meld {

inline constexpr int kMaxCards = 14;

struct SolvedGroup {
    Cards cards;                   // group order (sortGroupOrder)
    Meld meld = Meld::None;
    std::vector<int> displayOrder;  // as classify shows the group
    int points = 0;                // card points of the group
};

struct HandSolution {
    bool solved = false;
    // The meld groups: PrimeRun first, then SecondRun, then Set; within a
    // kind by their first card in group order.
    std::vector<SolvedGroup> melds;
    Cards deadwood;            // cards in no meld, group order; never the discard
    CardValueRef discard;      // Throw::Best: the card to throw
    int points = 0;            // as the hand counts them, at most kMaxPoints
    // The deadwood's card points, not capped: with the required melding the
    // hand's points, without it what the hand would count once melded.
    int deadwoodPoints = 0;
    bool requiredMelding = false;
    // The hand can be declared as arranged: the required melding and, with a
    // card to throw, every other card in a meld; without one, 0 points.
    bool declarable = false;
};

enum class Throw { None, Best };

HandSolution solveHand(const Cards& hand, int wildRank, Throw mode);

}  // namespace meld
