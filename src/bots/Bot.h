#pragma once
// One computer-controlled seat of the table: its hand of card objects kept in
// BotCardGroups, its turn routine (draw choice, placement, discard, declare)
// and the reveal at the end of the round.
//
// The hand analyses (PutInToGroup, UpdateRequiredCards and everything they
// call) run synchronously inside one frame; only the turn routine and the
// card flights wait. They work on plain data: the groups are the seat's own
// BotCardGroup records (kept and reused, so a steady game allocates no
// groups), and the cards say which group holds them. The scene shows the
// groups only after an analysis: syncDisplay() binds a display object (row
// layout and meld stripe) to each group and puts the cards in it in order.
#include <memory>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"
#include "rules/TableConfig.h"
#include "table/Seat.h"

class BotCardGroup;
class Card;

class Bot : public eng::ComponentOf<Bot, Seat> {
public:
    Bot() = default;
    Bot(const Bot&) = default;
    ~Bot() override;

    int playerID = 0;
    eng::Ref<eng::Text> pointsText;
    eng::Ref<eng::Text> playerNameText;
    eng::Ref<eng::Image> playerImage;
    eng::Ref<eng::GameObject> turnStatus;
    std::string playerName;
    std::vector<CardValueRef> myHand;              // dealt values, deal order
    std::vector<eng::Ref<Card>> selectedCards;     // working selection
    std::vector<BotCardGroup*> groupedCards;       // creation order
    std::vector<eng::Ref<Card>> availableJokers;
    std::vector<eng::Ref<Card>> discardCards;
    int points = rules::kPointCap;
    bool canDrawCard = false;
    bool canDiscardCard = false;
    bool isUpdatedCards = false;
    std::shared_ptr<eng::GameObject> groupPrefab;  // the display of one group
    int pureSeq = 0, seconSeq = 0, totalSeq = 0;
    // The value taken from the waste pile to keep in this turn: no card of
    // it is thrown in the same turn (two seats would pass it back and forth).
    CardValueRef takenFromWaste;
    eng::Ref<eng::GameObject> handCard;            // container of the groups
    std::vector<eng::Ref<Card>> cardsObj;          // hand order
    bool declared = false;

    // The display of a bot group: HorizontalLayout (overlapping cards) + a
    // stripe picture child. Built once and shared.
    static std::shared_ptr<eng::GameObject> makeGroupTemplate();
    static constexpr const char* kGroupObjectName = "BotGroup";

    // ---- lifecycle ----
    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onEnable() override;
    void start() override;

    // ---- the seat (Seat) ----
    int seatNumber() const override { return playerID; }
    void setSeatNumber(int seat) override { playerID = seat; }
    std::string seatName() const override { return playerName; }
    eng::Sprite seatPicture() const override;
    eng::GameObject* handObject() const override { return handCard.get(); }
    bool isDeclared() const override { return declared; }
    void declareHand() override { DeclaredGame(); }
    void winAlone() override { OnDeclared(); }
    // The hidden hand shown, its groups apart.
    eng::GameObject* revealHand() override;
    int handPoints() const override { return points; }
    int settlePoints(bool winner) override;
    const std::vector<eng::Ref<Card>>& handCards() const override { return cardsObj; }
    std::vector<std::vector<const Card*>> shownGroups() const override;

    // ---- set-up ----
    void updatePlayer(const std::string& name, int dp) override;
    void Reset() override;

    // ---- cards ----
    void addCard(CardValueRef cardValue) override;  // a dealt card
    void addCard(Card* card);              // a drawn card object that arrived
    void removeCard(Card* g);
    void addSelectedCards(Card* g);
    void clearSelectedCards();
    void ShowCards();
    void View();
    void OnJokerSelected(CardValueRef cardValue);

    // ---- turn ----
    eng::Co TurnHandler() override;
    // The end of a turn: declares when the hand allows it; otherwise
    // re-arranges the hand and counts its points; passes the turn.
    void endTurn();
    eng::Co DrawACard();
    eng::Co DiscardACard();
    void OnDrawFromWastePile();
    void DrawFromWastePileAndThrow();
    void takeWasteCard(bool throwBack);
    void OnDrawFromStockPile();
    void OnDiscardCard();
    eng::Co DrawCard(CardValueRef cv, eng::Ref<eng::GameObject> from);
    eng::Co DrawAndThrowCard(CardValueRef cv, eng::Ref<eng::GameObject> from);
    eng::Co discardCard(eng::Ref<Card> g);
    eng::Co showAnimation(eng::Ref<Card> g, eng::Ref<eng::GameObject> end);
    void ChnageTurn();
    // Which row (1..7) of the draw table takes the waste card c.
    int drawChoiceRow(const CardValue& c);

    // ---- round end ----
    void OnDeclared();
    void DeclaredGame();
    void ShowDeclareAnimation();

    // ---- groups ----
    BotCardGroup* createGroup(const std::vector<Card*>& cards);
    BotCardGroup* createGroup(const std::vector<eng::Ref<Card>>& cards);
    BotCardGroup* createGroup();  // from the selection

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
    eng::Co updateCo();
    // Calls one operation of every group of the hand (a member function of
    // the group, such as &BotCardGroup::FindMissingCards), in display order,
    // visiting only the groups that exist when the sweep starts (those it
    // empties too).
    using GroupOperation = void (BotCardGroup::*)();
    void sweep(GroupOperation op);

    // ---- discard choice and declaring ----
    void FindDiscardableCards();
    Card* GetDiscadableCard();
    void addDiscardard(const std::vector<eng::Ref<Card>>& cards);
    void clearDiscardCards();
    int findUnmeldedCards();
    void groupJokers();
    bool canDeclare();
    void CalculatePoints();
    // Classifies every group again as its cards now stand (a wild joker may
    // have been cut since), then CalculatePoints(): the hand's points for the
    // settlement.
    void RecountPoints();
    // BotHelper::hasRequiredMelding over the seat's groups, remembered until
    // a group's classification or the group list changes (meldChanged()).
    bool hasRequiredMelding() const;
    void meldChanged() { ++meldVersion_; }

    // ---- draw evaluation ----
    bool isMakingSeq(const CardValue& cv) const;
    std::vector<CardValueRef> getMakingSeq(const CardValue& cv) const;
    bool isMakingSeqWithJoker(const CardValue& cv) const;
    bool isMakingSetWithJoker(const CardValue& cv) const;
    void PutInToGroup(Card* card);
    bool TryToMakeSeq(Card* card);
    bool TryToMakeInitSeq(Card* card);
    void TryToMakeSeqWithJoker();

    // Groups in display order (removed ones left out).
    std::vector<BotCardGroup*> displayGroups();
    // The seat's shared value object of a suit and rank, made once: for the
    // values its groups list as missing (they are only compared).
    CardValueRef valueRef(int suit, int rank);

    // ---- display ----
    // A group or card moved: the scene is brought in line before the frame
    // is drawn (lateUpdate), once for all the analyses of the frame.
    void displayChanged() { displayDirty_ = true; }
    void lateUpdate() override;
    bool frameWorkIdle() const override { return !displayDirty_; }
    // Shows the groups on their display objects under handCard, in display
    // order, each with its cards in its classification's order and its meld
    // stripe; hides the objects of removed groups. While the hand is hidden
    // its rows are laid out here, when they change, and not by the frame's
    // layout pass; once revealed they are laid out every frame like any row.
    void syncDisplay();

private:
    void flushLayout();
    // A group from the pool (reused when one is free), placed in the display
    // order first or last.
    BotCardGroup* newGroup(bool first);
    // Groups removed in an earlier frame go back to the pool.
    void recycleRemoved();
    // The seat's group records. A copy of the seat (made from a template)
    // starts with none of its own.
    struct Groups {
        // Made and dropped where a group record is a whole type (Bot.cpp).
        Groups();
        Groups(const Groups&);
        Groups& operator=(const Groups&) = delete;
        ~Groups();
        std::vector<std::unique_ptr<BotCardGroup>> all;  // every record this seat made
        std::vector<BotCardGroup*> free;                  // records ready for reuse
        std::vector<BotCardGroup*> shown;                 // display order, removed ones until the frame ends
        std::vector<BotCardGroup*> sweep;                 // scratch list of a sweep
        std::vector<CardValueRef> values;                 // valueRef(), by suit and rank
        // Scratch lists of the hand analyses, kept for their capacity.
        std::vector<Card*> cards, refs, taken, buckets[15];
        std::vector<BotCardGroup*> claimers, changed;
        struct Standing {
            Card* card;
            bool claimable;  // has a group, belongs to no meld
            bool joker;
        };
        std::vector<Standing> standing;
    } groups_;
    bool displayDirty_ = false;
    bool handRevealed_ = false;
    long recycledInFrame_ = -1;  // frame of the last recycleRemoved() that looked
    int meldVersion_ = 0;
    mutable int meldingCacheVersion_ = -1;
    mutable bool meldingCache_ = false;
};
