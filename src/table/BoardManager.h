#pragma once
// The table: the seats, whose turn it is, the stake, the turn loop and the
// end of the round, the next-round button and the short coin text.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "rules/Round.h"
#include "rules/TableConfig.h"
#include "table/TableSettings.h"

class Seat;

class BoardManager : public eng::ComponentOf<BoardManager> {
public:
    static inline BoardManager* instance = nullptr;

    // The table switches the engine's log off when it is created; tests and
    // tools that want to read the log set this first.
    static inline TableSetting<bool, &TableSettings::keepLogOn> keepLogOn;

    // Hooks for services that come with other parts of the game (each may be
    // empty):
    //  - onRoundFinished: after the score board opened (adverts, achievements);
    //  - internetAvailable: whether the rate-us prompt may show (none = no);
    //  - onTableStarted / onTableDestroyed: when the table first runs and when
    //    it goes (the advertising banner).
    static inline TableSetting<std::function<void()>, &TableSettings::onRoundFinished> onRoundFinished;
    static inline TableSetting<std::function<bool()>, &TableSettings::internetAvailable> internetAvailable;
    static inline TableSetting<std::function<void(BoardManager&)>, &TableSettings::onTableStarted> onTableStarted;
    static inline TableSetting<std::function<void(BoardManager&)>, &TableSettings::onTableDestroyed> onTableDestroyed;

    // What the table plays: its seats and the coins per point. Set when the
    // scene is built, from the argument the table choice loaded it with; the
    // next round is loaded with it again.
    rules::TableConfig table;
    // The seats of the running table (the default table's when none runs).
    static int seats() { return instance ? instance->table.seats : rules::TableConfig{}.seats; }

    // The round the table plays, dealt by the dealer (null before the
    // deal): its stock, waste pile, hands and turn are the rules' own; the
    // piles and seats show them, and every move of every seat goes through
    // play().
    std::shared_ptr<rules::Round> round;
    // A new round at this table, shuffled from the shared random source (as
    // the table's deck always was) and dealt from the seat after `dealer`.
    rules::Round& dealRound(int deckCount, int dealer);
    // Plays a seat's draw, discard, declaration or drop on the round as the
    // seat made it at the table (the piles call it for draws and discards).
    // A move the round refuses leaves the round as it was; it is counted
    // and logged: the table and its round no longer agree.
    rules::MoveError play(const rules::Move& move);
    int refusedMoves = 0;

    // Seat s at index s - 1; the human's object is the last one.
    std::vector<eng::Ref<eng::GameObject>> Players;
    int currentTurn = 0;      // 0 before the first turn
    bool isDecalred = false;  // a seat has declared
    int winner = 0;           // the seat that declared first
    int turnsStarted = 0;     // seat turns the loop has started this round
    // The round's result has been applied to the balance (the score board's
    // settlement, or leaving paid through the table's exit): from then on
    // leaving the table costs nothing more.
    bool settled = false;

    eng::Ref<eng::Text> betPointsText;
    eng::Ref<eng::Text> userCoinsText;
    std::shared_ptr<eng::GameObject> declarePrefab;  // the declare badge
    eng::Ref<eng::GameObject> rateUsPopup;
    eng::Ref<eng::GameObject> warningPopup;
    eng::Ref<eng::GameObject> discardTransform;      // the discard drop area

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;

    // 0 -> N (the human); otherwise the next seat, passing over a seat that
    // has left the round.
    void ChangeTurn();
    // Starts the deal.
    void SetupComplete();
    // Dealer::OnCardDealt: starts the turn loop.
    void OnCardDealt();
    eng::Co StartGame();
    // The next-round button: the warning when the coins do not cover 80
    // times the stake, otherwise the scene again.
    void OnRestartClick();
    void Reset();

    // What leaving the round as it stands costs the person at the screen:
    // the hand's points times the stake (in 32 bits, as the stake arithmetic
    // of the table is), and 0 when the points are 0 or less, when the person
    // declared as the round's winner or before any seat declared, and once
    // the round is settled (however the board was reached: a declaration, a
    // drop played out). A person who showed a losing hand and leaves before
    // the board settles pays that hand.
    int64_t leaveCost() const;
    // Keeps leaveCost() in the store as the open round's cost (RoundLedger),
    // in a transaction of its own: when the turn loop starts and after every
    // finished turn.
    void recordLeaveCost() const;
    // After a result the store could not keep: closes the round's ledger
    // once the store takes writes again.
    eng::Co closeLedgerOnceSaved();

    // "$ " and the coins in short form (K, L, Cr).
    static std::string GetStringFromCoin(int64_t pcoins);

    // Seat s (1 to N), or null.
    Seat* seatAt(int seat) const;
    // The seat the person at the screen plays, or null.
    Seat* personSeat() const;
    // Seat s has left the round (Seat::hasLeftRound): its turns are passed
    // over and it shows no hand at the end.
    bool hasLeftRound(int seat) const;
    // Some seat has left the round.
    bool anySeatLeft() const;
    // The one seat still in the round once every other seat has left it
    // (it wins the round); 0 while two or more play.
    int lastSeatInRound() const;

    // The name seat s goes by at the table (a bot's name, the player's
    // name); "" for no such seat.
    std::string seatName(int seat) const;
    // Seat s declared first: the round ends with it as the winner, and the
    // other seats are told.
    void SeatDeclared(int seat);

    // The declare badge of a seat: declarePrefab made under the seat's
    // object, then lifted to the top of the seat's canvas at the same place,
    // so that it is drawn above the piles (the waste card included) while it
    // flies; destroyed after 1 s. Null without a template.
    eng::GameObject* showDeclareBadge(eng::GameObject* seat) const;

    // The routine of the turn loop (done when not running).
    eng::Routine gameLoop;
};
