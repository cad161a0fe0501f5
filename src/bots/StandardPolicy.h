#pragma once
// The standard bot level: how a computer seat builds its hand into groups,
// which pile it draws from, what it throws and when it declares, over card
// values and what the seat may see (rules::SeatView) only. No scene, no card
// objects: the seat (Bot) shows the groups and plays the moves with its
// flights; a headless round asks nextMove() alone.
//
// The policy keeps the seat's hand as records (HandCard) in BotCardGroups,
// from one analysis to the next, as the seat always did: that state is the
// hand's arrangement, rebuilt from the dealt hand and changed by each card
// that comes or goes. observe() brings it in line with a view:
//  - the first hand seen is the deal: grouped by suit and analysed;
//  - a card more after the policy chose its draw is the drawn card: placed
//    into the groups (or held to be thrown back);
//  - a card fewer after it chose its discard: that card leaves its group and
//    the hand is arranged again.
// nextMove() observes first, then answers: on turn before the draw the pile
// (DrawWaste or DrawStock), after it Declare with the groups when the hand
// counts 0 points, otherwise Discard of the card it chose. The seat's turn
// ends with finishTurn() (its re-arrangement, and a declaration when the hand
// now allows it); a headless round has it run by the next nextMove().
//
// What it reads of the view: its hand (with the joker flags), the waste top,
// the stake, whether a seat left the round, whose turn it is, whether it has
// drawn in this turn and whether someone declared. Nothing of another hand
// or of the stock's order (the throw-back of a joker drawn from the stock is
// decided on the card once drawn).
//
// Played by itself at a Round: the Round cuts the joker before the first
// view, so the dealt hand is grouped knowing its jokers (at the table the
// deal is grouped before the cut); a declaration that the seat finds after
// its discard comes before its next draw (at the table, in the same turn).
// With every seat at this level and nobody gone, a joker on the waste pile
// at a stake of 100 or less is taken to be thrown back by each seat in turn
// without end: at the table the person's seat, or a seat that left (then
// the joker is kept), breaks that circle.
//
// Randomness: the one random choice (a card to throw when no rule picks one)
// draws hooks.range(0, n) once; nothing else consumes random numbers.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bots/BotCardGroup.h"
#include "bots/HandCard.h"
#include "rules/CardValue.h"
#include "rules/Round.h"
#include "rules/SeatView.h"
#include "rules/TableConfig.h"

class StandardPolicy : public rules::SeatPolicy {
public:
    struct Hooks {
        std::function<int(int, int)> range;  // an integer in [lo, hi)
        // The clock a group emptied by an analysis waits out before its
        // record is reused (the seat's frame count); steps of the policy
        // when not given.
        std::function<long()> frame;
        std::function<void(const std::string&)> log, warn;  // either may be empty
        std::function<bool()> logWanted;
        // A card was selected (raised) or the selection cleared (every card
        // shown again); the seat mirrors it on its card objects.
        std::function<void(const HandCard*)> selected;
        std::function<void()> selectionCleared;
    };

    StandardPolicy();
    explicit StandardPolicy(Hooks hooks);
    ~StandardPolicy() override;
    StandardPolicy(const StandardPolicy&) = delete;
    StandardPolicy& operator=(const StandardPolicy&) = delete;

    Hooks hooks;

    // ---- the seat policy ----
    rules::Move nextMove(const rules::SeatView& view) override;
    // Brings the hand in line with the view (see above); analyses what changed.
    void observe(const rules::SeatView& view);
    // The hand is dealt: its records made from the view (unless given one by
    // one with addCard()), grouped by suit and analysed.
    void takeDeal(const rules::SeatView& view);
    // The end of the seat's turn (after its discard landed, or after a draw
    // that left the hand at 0 points): declares when the hand allows it and
    // the round still takes a declaration (returns true), otherwise arranges
    // the hand again and counts its points.
    bool finishTurn(bool mayDeclare = true);
    // Another seat declared: the jokers outside the melds join a meld.
    void otherSeatDeclared();
    // The hand's points for the settlement (every group classified again).
    int settlePoints(bool winner);
    // A new round: no cards, no groups.
    void Reset();

    // Whether a card just drawn is taken only to be thrown back in the same
    // turn (a joker from the stock at a stake of 10 or less).
    bool throwsBackFromStock(const CardValue& drawn) const;
    // The seat takes the waste top (keeping it, or to throw it back): told
    // by the seat when it takes the waste card, also in place of a stock
    // that gave nothing.
    void drewFromWaste(const CardValue& top, bool throwBack);
    // Which row (1..7) of the draw table takes the waste card c.
    int drawChoiceRow(const CardValue& c);
    // The discard the last nextMove() chose (its record), or null.
    HandCard* chosenDiscard() const { return pendingDiscard_.get(); }

    // ---- the hand (hand order), groups and working lists ----
    std::vector<std::shared_ptr<HandCard>> cardsObj;
    std::vector<HandCardRef> selectedCards;
    std::vector<BotCardGroup*> groupedCards;  // creation order
    std::vector<HandCardRef> availableJokers;
    std::vector<HandCardRef> discardCards;
    int points = rules::kPointCap;
    bool canDiscardCard = false;  // drawn and not thrown yet in this turn
    bool isUpdatedCards = false;  // the last analysis is done
    bool declared = false;
    bool onTurn = false;          // the seat is on turn (as last observed)
    int stake = rules::TableConfig{}.stake;
    bool anySeatLeft = false;
    int pureSeq = 0, seconSeq = 0, totalSeq = 0;
    // The value taken from the waste pile to keep in this turn: no card of
    // it is thrown in the same turn (two seats would pass it back and forth).
    CardValueRef takenFromWaste;

    // ---- cards ----
    // A card joins the hand (last in hand order) in no group; not selected.
    HandCard* addCard(CardValueRef value);
    // A drawn card arrived: joins the hand, selected.
    HandCard* arrive(CardValueRef value);
    void removeCard(HandCard* g);
    void addSelectedCards(HandCard* g);
    void clearSelectedCards();
    HandCard* cardAt(size_t index) const { return index < cardsObj.size() ? cardsObj[index].get() : nullptr; }
    // The index of a record in hand order, or -1.
    int indexOf(const HandCard* c) const;

    // ---- groups ----
    BotCardGroup* createGroup(const std::vector<HandCard*>& cards);
    BotCardGroup* createGroup(const std::vector<HandCardRef>& cards);
    BotCardGroup* createGroup();  // from the selection
    // Groups in display order (removed ones left out).
    std::vector<BotCardGroup*> displayGroups();
    // Every group record in display order, removed ones of this step included.
    const std::vector<BotCardGroup*>& shownRecords() const { return groups_.shown; }
    // The policy's shared value object of a suit and rank, made once: for the
    // values its groups list as missing (they are only compared).
    CardValueRef valueRef(int suit, int rank);
    using GroupOperation = void (BotCardGroup::*)();
    // Calls one operation of every group of the hand, in display order,
    // visiting only the groups that exist when the sweep starts (those it
    // empties too).
    void sweep(GroupOperation op);

    // ---- hand building ----
    void OnCardDealt();
    void UpdateRequiredCards();
    void CreateSeqFindMissing();
    void CheckWithInGrpForRequiredCards(int maxItr);
    void regroupSuitCards();
    void TryToMakeSet();
    void CreatTrio();
    void findAvailableJokers();
    void CountSequences();
    void PutJokersInSeq();
    void clearBotGroups();
    // FindMissingCards() on every group changed since its last analysis, in
    // display order: the hand is fully analysed before the discard choice.
    void AnalyseChangedGroups();
    // The re-arrangement's steps one by one (the seat runs them a tenth of a
    // second apart), 0 to kUpdateSteps - 1; step kUpdateSteps ends it (sets
    // isUpdatedCards).
    static constexpr int kUpdateSteps = 9;
    void updateStep(int step);

    // ---- discard choice and declaring ----
    void FindDiscardableCards();
    HandCard* GetDiscadableCard();
    void addDiscardard(const std::vector<HandCardRef>& cards);
    void clearDiscardCards();
    int findUnmeldedCards();
    void groupJokers();
    bool canDeclare();
    void CalculatePoints();
    // Classifies every group again as its cards now stand (a wild joker may
    // have been cut since), then CalculatePoints().
    void RecountPoints();
    // BotHelper::hasRequiredMelding over the groups, remembered until a
    // group's classification or the group list changes (meldChanged()).
    bool hasRequiredMelding() const;
    void meldChanged() { ++meldVersion_; }

    // ---- draw evaluation ----
    bool isMakingSeq(const CardValue& cv) const;
    std::vector<CardValueRef> getMakingSeq(const CardValue& cv) const;
    bool isMakingSeqWithJoker(const CardValue& cv) const;
    bool isMakingSetWithJoker(const CardValue& cv) const;
    void PutInToGroup(HandCard* card);
    bool TryToMakeSeq(HandCard* card);
    bool TryToMakeInitSeq(HandCard* card);
    void TryToMakeSeqWithJoker();

    // ---- what the groups call back ----
    void displayChanged() { displayDirty_ = true; }
    // Whether the groups changed since the last call (the seat shows them again).
    bool takeDisplayChanged() { return std::exchange(displayDirty_, false); }
    bool displayPending() const { return displayDirty_; }
    long frame() const { return hooks.frame ? hooks.frame() : steps_; }
    void log(const std::string& line) const {
        if (hooks.log) hooks.log(line);
    }
    void warn(const std::string& line) const {
        if (hooks.warn) hooks.warn(line);
    }
    bool logWanted() const { return hooks.logWanted && hooks.logWanted(); }

    // The hand's groups and loose cards as values (display order).
    std::vector<std::vector<CardValue>> groupValues();

private:
    enum class Phase { Waiting, Drawing, Drawn, Discarding, Discarded };
    // The view's stake, drop state, turn and joker flags taken over.
    void takeTable(const rules::SeatView& view);
    // The drawn card placed as the seat's draw routine does.
    void placeDrawn(HandCard* card);
    BotCardGroup* newGroup(bool first);
    void recycleRemoved();

    struct Groups {
        Groups();
        ~Groups();
        std::vector<std::unique_ptr<BotCardGroup>> all;  // every record this policy made
        std::vector<BotCardGroup*> free;                  // records ready for reuse
        std::vector<BotCardGroup*> shown;                 // display order, removed ones until the step ends
        std::vector<BotCardGroup*> sweep;                 // scratch list of a sweep
        std::vector<CardValueRef> values;                 // valueRef(), by suit and rank
        std::vector<HandCard*> cards, refs, taken, buckets[15];
        std::vector<BotCardGroup*> claimers, changed;
        struct Standing {
            HandCard* card;
            bool claimable;  // has a group, belongs to no meld
            bool joker;
        };
        std::vector<Standing> standing;
    } groups_;
    Phase phase_ = Phase::Waiting;
    bool dealt_ = false;
    bool throwBack_ = false;          // the draw is to be thrown back
    bool drawFromWaste_ = false;
    CardValue drawnWaste_{0, 0};      // the waste top the draw chose
    HandCardRef pendingDiscard_;
    bool displayDirty_ = false;
    long steps_ = 0;
    long recycledInFrame_ = -1;
    int meldVersion_ = 0;
    mutable int meldingCacheVersion_ = -1;
    mutable bool meldingCache_ = false;
};
