#pragma once
// One computer-controlled seat of the table: its card objects, its turn
// routine (the draw, the discard, the declaration, with their waits and card
// flights) and the reveal at the end of the round. What the seat does is
// chosen by its policy (StandardPolicy) from a view of the seat (view());
// the seat shows the policy's groups on display objects and plays its moves.
//
// The hand analyses run synchronously inside one frame; only the turn
// routine and the card flights wait. The scene shows the groups only after
// an analysis: syncDisplay() binds a display object (row layout and meld
// stripe) to each group and puts the cards in it in order.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bots/StandardPolicy.h"
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"
#include "rules/SeatView.h"
#include "rules/TableConfig.h"
#include "table/Seat.h"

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
    bool canDrawCard = false;
    bool canDiscardCard = false;
    std::shared_ptr<eng::GameObject> groupPrefab;  // the display of one group
    eng::Ref<eng::GameObject> handCard;            // container of the groups
    std::vector<eng::Ref<Card>> cardsObj;          // hand order (the policy's records in the same order)

    // The seat's policy (a copy of the seat starts with a fresh one).
    StandardPolicy& policy() { return *policy_.p; }
    const StandardPolicy& policy() const { return *policy_.p; }
    // What this seat may see now, from the table's present state.
    rules::SeatView view() const;
    // The card object of a policy record (same place in hand order), or null.
    Card* cardOf(const HandCard* c) const;
    // The display object bound to a group record, or null.
    eng::GameObject* viewOf(const BotCardGroup* g) const;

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
    bool isDeclared() const override { return policy().declared; }
    void declareHand() override { DeclaredGame(); }
    void winAlone() override { OnDeclared(); }
    // The hidden hand shown, its groups apart.
    eng::GameObject* revealHand() override;
    int handPoints() const override { return policy().points; }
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

    // ---- round end ----
    void OnDeclared();
    void DeclaredGame();
    void ShowDeclareAnimation();

    // ---- hand building ----
    void OnCardDealt();
    // The policy's re-arrangement steps a tenth of a second apart.
    eng::Co updateCo();
    // The policy brought in line with the table (the hand's cards, the joker
    // flags), and what it changed shown.
    void observe();
    void CalculatePoints();

    // ---- display ----
    void lateUpdate() override;
    bool frameWorkIdle() const override;
    // Shows the policy's groups on their display objects under handCard, in
    // display order, each with its cards in its classification's order and
    // its meld stripe; hides the objects of removed groups. While the hand is
    // hidden its rows are laid out here, when they change, and not by the
    // frame's layout pass; once revealed they are laid out every frame like
    // any row.
    void syncDisplay();

private:
    void flushLayout();
    void showPoints();
    void hookPolicy();
    struct PolicySlot {
        PolicySlot() : p(std::make_unique<StandardPolicy>()) {}
        PolicySlot(const PolicySlot&) : PolicySlot() {}
        PolicySlot& operator=(const PolicySlot&) = delete;
        std::unique_ptr<StandardPolicy> p;
    } policy_;
    // Display objects bound to the policy's group records.
    std::vector<std::pair<const BotCardGroup*, eng::Ref<eng::GameObject>>> views_;
    std::vector<Card*> shown_;  // scratch list of syncDisplay()
    bool handRevealed_ = false;
    bool drewInRound_ = false;  // the seat drew a card in this round
};
