#pragma once
// One computer-controlled seat of the table: its hand of card objects kept in
// BotCardGroups, its turn routine (draw choice, placement, discard, declare)
// and the reveal at the end of the round.
//
// The hand analyses (PutInToGroup, UpdateRequiredCards and everything they
// call) run synchronously inside one frame; only the turn routine and the
// card flights wait.
#include <memory>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "table/CardValue.h"

#include "table/Card.h"
class BotCardGroup;

class Bot : public eng::ComponentOf<Bot> {
public:
    int playerID = 0;
    eng::Ref<eng::Text> pointsText;
    eng::Ref<eng::Text> playerNameText;
    eng::Ref<eng::Image> playerImage;
    eng::Ref<eng::GameObject> turnStatus;
    std::string playerName;
    std::vector<CardValueRef> myHand;              // dealt values, deal order
    std::vector<eng::Ref<Card>> selectedCards;     // working selection
    std::vector<eng::Ref<BotCardGroup>> groupedCards;  // creation order
    std::vector<eng::Ref<Card>> availableJokers;
    std::vector<eng::Ref<Card>> discardCards;
    int points = 80;
    bool canDrawCard = false;
    bool canDiscardCard = false;
    bool isUpdatedCards = false;
    std::shared_ptr<eng::GameObject> groupPrefab;  // one BotCardGroup
    int pureSeq = 0, seconSeq = 0, totalSeq = 0;
    // The value taken from the waste pile to keep in this turn: no card of
    // it is thrown in the same turn (two seats would pass it back and forth).
    CardValueRef takenFromWaste;
    eng::Ref<eng::GameObject> handCard;            // container of the groups
    std::vector<eng::Ref<Card>> cardsObj;          // hand order
    bool declared = false;

    // The bot group template: BotCardGroup + HorizontalLayout (overlapping
    // cards) + a stripe picture child. Built once and shared.
    static std::shared_ptr<eng::GameObject> makeGroupTemplate();

    // ---- lifecycle ----
    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;

    // ---- set-up ----
    void updatePlayer(const std::string& name, int dp);
    void Reset();

    // ---- cards ----
    void addCard(CardValueRef cardValue);  // a dealt card
    void addCard(Card* card);              // a drawn card object that arrived
    void removeCard(Card* g);
    void addSelectedCards(Card* g);
    void clearSelectedCards();
    void ShowCards();
    void View();
    void OnJokerSelected(CardValueRef cardValue);

    // ---- turn ----
    eng::Co TurnHandler();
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
    // Calls the named operation of every group under handCard, in display
    // order, visiting only the groups that exist when the sweep starts.
    void sweep(const char* operation);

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

    // Groups in display order (children of handCard that carry a group).
    std::vector<BotCardGroup*> displayGroups() const;

private:
    void flushLayout();
    int meldVersion_ = 0;
    mutable int meldingCacheVersion_ = -1;
    mutable bool meldingCache_ = false;
};

// Users of Bot copy its group list, which needs the group type complete.
#include "bots/BotCardGroup.h"
