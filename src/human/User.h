#pragma once
// The human's seat: the hand in groups, the selection, the five buttons
// (stock, waste, group, discard, declare), the turn routine, the hand's
// points and declaring, the meld information panel, name and picture.
#include <memory>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/CardValue.h"
#include "rules/MeldRules.h"
#include "rules/TableConfig.h"
#include "rules/Variant.h"
#include "table/Seat.h"

class Card;
class CardGroup;

class User : public eng::ComponentOf<User, Seat> {
public:
    static inline User* instance = nullptr;

    // Raised after every change of the selection.
    static inline eng::Event<> OnUserSelctCard;

    // Points shown when the hand is worth more.
    static constexpr int kMaxPoints = meld::kMaxPoints;
    // Seconds a card flies between a pile and the hand.
    static constexpr float kFlightSeconds = 0.3f;

    int playerID = 0;
    eng::Ref<eng::GameObject> handCard;  // the hand container (horizontal layout)
    std::vector<eng::Ref<Card>> cardsObj;
    std::vector<CardValueRef> myHand;    // the dealt values; a discard removes its value
    std::vector<eng::Ref<CardGroup>> groupedCards;
    std::vector<eng::Ref<Card>> selectedCards;
    // The card drawn this turn (it arrives selected); none once the turn ends.
    eng::Ref<Card> drawnCard;
    int points = rules::kPointCap;
    // The cut rank once the wild joker is known (jokerCut); 0 before.
    int wildRank = 0;
    bool jokerCut = false;
    bool canDrawCard = false;
    bool canDiscardCard = false;
    bool isPlayed = false;
    bool declared = false;

    // ---- the drop (fold) ----
    // Off unless the player allows it in the settings: on the seat's own
    // turn the player may leave the round, paying kDropPoints before the
    // first draw of the round and kMiddleDropPoints after it (times the
    // stake, when the round settles). The hand then leaves play and the
    // table plays on without this seat (a seat left alone wins at once).
    static constexpr int kDropPoints = rules::PointsVariant::kFirstDropPoints,
                         kMiddleDropPoints = rules::PointsVariant::kMiddleDropPoints;
    bool dropAllowed = false;  // the player's setting, given when the table is built
    bool hasDrawn = false;     // a card has been drawn this round
    int dropPoints = 0;        // what the drop cost; 0 while the seat plays
    bool dropped() const { return dropPoints > 0; }
    int leftRoundFor() const override { return dropPoints; }
    bool leftMidRound() const override { return dropPoints >= kMiddleDropPoints; }
    // What a drop would cost now, in points.
    int dropCost() const { return hasDrawn ? kMiddleDropPoints : kDropPoints; }
    bool canDrop() const;
    // The drop button (after the player confirmed): leaves the round.
    void OnDrop();

    std::shared_ptr<eng::GameObject> groupPrefab;  // a new CardGroup
    eng::Ref<eng::GameObject> turnStatus;
    eng::Ref<eng::GameObject> newCardButton, faceupCardButton, GroupCardButton, discardCardButton, declareButton;
    eng::Ref<eng::Text> pointsText, userName;
    eng::Ref<eng::Image> playerImage, winnerPlayerImage;
    eng::Ref<eng::GameObject> meldInfoPanel, pureRunCheckbox, seconRunCheckbox;
    // The check marks' pictures when met and when not (a different shape,
    // not only another tint); none keeps the mark's own picture.
    eng::Sprite checkMetSprite, checkUnmetSprite;

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;
    void requiredReferences(eng::RequiredRefs& r) override;

    // ---- the seat (Seat) ----
    int seatNumber() const override { return playerID; }
    void setSeatNumber(int seat) override { playerID = seat; }
    std::string seatName() const override;
    eng::Sprite seatPicture() const override;
    bool playedByPerson() const override { return true; }
    eng::GameObject* handObject() const override { return handCard.get(); }
    bool isDeclared() const override { return declared; }
    void otherSeatDeclared(int) override { OnBotDecalredGame(); }
    eng::GameObject* revealHand() override { return handCard.get(); }
    std::vector<eng::Text*> groupPointLabels() const override;
    int handPoints() const override { return points; }
    int settlePoints(bool winner) override;
    const std::vector<eng::Ref<Card>>& handCards() const override { return cardsObj; }
    std::vector<std::vector<const Card*>> shownGroups() const override;

    // ---- called by other parts ----
    void addCard(CardValueRef cardValue) override;  // a dealt value
    void OnCardDealt();
    void OnJokerSelected(CardValueRef cardValue);
    eng::Co TurnHandler() override;
    void OnBotDecalredGame();
    // A card reported a click (Card::OnCardClicked): toggled in the
    // selection, its picture raised or lowered.
    void OnCardClicked(Card* card);
    void addSelectedCards(Card* g);
    void removeSelectedCards(Card* g);
    void removeAllSelectedCards();
    // A click on card `clicked`, about to be selected: when the drawn card is
    // the whole selection, the selection moves (the drawn card is lowered
    // and let go), so that one click picks the card to discard.
    void releaseDrawnCardFor(const Card* clicked);
    void Reset() override;

    // ---- buttons ----
    void OnDrawFromStockPile();
    void OnDrawFromWastePile();
    void OnDiscardCard();
    void OnGroupCards();
    void OnAddHereClick(CardGroup* group);
    void OnDeclared();
    void ShowMeldInfo();
    // Regroups the hand into the solver's arrangement (its melds, the rest by
    // suit, with 14 cards the card to throw alone at the end). Nothing while
    // the hand cannot be arranged.
    void SortHand();

    // ---- the hand solver's view of the hand ----
    // The values of the cards in the hand (the drawn card once it landed).
    std::vector<CardValueRef> handValues() const;
    // The hand can be rearranged now: dealt and the joker cut, no card in
    // flight, neither declared nor dropped.
    bool canArrange() const;
    // Regroups the hand into these groups, in this order (each a list of
    // values of the hand's cards; values not in the hand are skipped).
    void arrangeInto(const std::vector<meld::Cards>& groups);
    // The fewest points the hand as it lies could count, however arranged.
    int bestPossiblePoints() const override;

    // ---- hand ----
    eng::Co viewCards();
    void View();
    void ShowCards();
    void updateButtons();
    void setCardDrawButtons(bool state);
    eng::Co DrawCard(CardValueRef cv, eng::Ref<eng::GameObject> from);
    eng::Co showAnimation(eng::Ref<eng::GameObject> g, eng::Ref<eng::GameObject> end);
    void addCard(Card* card);  // a drawn card object that has arrived
    eng::Co setPosition(eng::Ref<eng::GameObject> picture);
    eng::Co AnimateDiscardCard(eng::Ref<Card> card);
    void removeCard(Card* card);
    void chnageTurn();
    CardGroup* createGroup();
    void clearBotGroups();
    void adjustSpacing();
    // The spacing adjustSpacing() uses for a number of groups.
    static float spacingFor(int groups);

    // ---- points and declaring ----
    bool hasRequiredMelding();
    void CalculatePoints();
    // Classifies every group again as its cards now stand, then
    // CalculatePoints(): the hand's points for the settlement.
    void RecountPoints();
    bool canDeclare() const;
    // It is this seat's turn in a round nobody has declared yet.
    bool onTurn() const;
    void findUnmeldedCards();
    bool isPartOfMeld(const Card* g) const;
    void resetMeldInfo();
    eng::Co coShowMeldInfo();

    // A card is flying to or from the hand; discards wait for it to land.
    bool cardInFlight() const { return flights_ > 0; }
    bool isSelected(const Card* g) const;
    // Rebuilds the groups' and the hand's layouts now.
    void rebuildHand();

private:
    void pruneSelection();
    void setCheck(const eng::Ref<eng::GameObject>& box, bool on) const;
    void setVisible(const eng::Ref<eng::GameObject>& g, bool on);
    int flights_ = 0;
};
