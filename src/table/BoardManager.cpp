/*
 * Runs a round from the deal to the saved result. SetupComplete() starts the deal, and the
 * dealer's event then starts the StartGame() coroutine, which runs one seat's turn routine after
 * another until SeatDeclared() sets isDecalred. Moves go through play() to the rules' Round, which
 * accepts or refuses them. Between turns the loop records what leaving would cost; the end of the
 * round settles the result and closes that record together. The next round comes from loading the
 * scene again with the same table.
 */
#include "table/BoardManager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/UserPrefs.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Saturating.h"
#include "engine/Scene.h"
#include "engine/Required.h"
#include "engine/Random.h"
#include "lang/LocalizationManager.h"
#include "platform/Settings.h"
#include "rules/TableConfig.h"
#include "rules/Variant.h"
#include "ui/SoundManager.h"
#include "table/Dealer.h"
#include "table/MathUtil.h"
#include "table/RoundLedger.h"
#include "table/ScoreBoard.h"
#include "table/Seat.h"

void BoardManager::awake() {
    instance = this;
    if (!keepLogOn && !platform::keepLog()) eng::Log::setEnabled(false);
    // Corrected before anything reads it: the label below, leaveCost() and the reload in
    // OnRestartClick() all use the stake as it stands after this.
    if (table.stake <= 0) {
        eng::Log::warning("Stake " + std::to_string(table.stake) + " per point is not a stake; the table plays at 10");
        table.stake = 10;
    }
    if (eng::Text* t = betPointsText.get()) t->text = LocalizationManager::fill(LocalizationManager::GetOr("stake_points", "{0}* pt"), {std::to_string(table.stake)});
    if (eng::Text* t = userCoinsText.get()) t->text = LocalizationManager::shortCoins(UserPrefs::Coins());
    if (eng::GameObject* g = rateUsPopup.get()) g->setActive(false);
    if (eng::GameObject* g = warningPopup.get()) g->setActive(false);
}

void BoardManager::onEnable() {
    Dealer::OnCardDealt->subscribe(this, [this] { OnCardDealt(); });
}


void BoardManager::start() {
    if (onTableStarted) onTableStarted(*this);
}

void BoardManager::onDestroy() {
    if (onTableDestroyed) onTableDestroyed(*this);
    // Cleared only if it still points here, so a newer table that has already taken over in
    // awake() keeps its place.
    if (instance == this) instance = nullptr;
}

// The skipping loop is bounded by the seat count: at four seats it steps on at most three times,
// enough to reach every other seat. If all have left, currentTurn ends on a seat that left, which
// StartGame() detects.
void BoardManager::ChangeTurn() {
    if (currentTurn == 0)
        currentTurn = table.seats;
    else
        currentTurn = MathUtil::getNextPlayerId(currentTurn, table.seats);
    // A seat that left the round is passed over (while any seat plays on).
    for (int tries = 1; tries < table.seats && hasLeftRound(currentTurn); ++tries)
        currentTurn = MathUtil::getNextPlayerId(currentTurn, table.seats);
}

namespace {

const char* moveName(rules::MoveKind k) {
    // No default case, so a compiler that checks switches can point out a kind added later. The
    // return below serves values outside the enum.
    switch (k) {
        case rules::MoveKind::DrawStock: return "draw from the stock";
        case rules::MoveKind::DrawWaste: return "draw from the waste pile";
        case rules::MoveKind::Discard: return "discard";
        case rules::MoveKind::Group: return "grouping";
        case rules::MoveKind::Declare: return "declaration";
        case rules::MoveKind::Drop: return "drop";
    }
    return "move";
}

const char* errorName(rules::MoveError e) {
    switch (e) {
        case rules::MoveError::None: return "none";
        case rules::MoveError::NotDealt: return "no round is dealt";
        case rules::MoveError::RoundOver: return "the round is over";
        case rules::MoveError::NoSuchSeat: return "no such seat";
        case rules::MoveError::NotYourTurn: return "not the seat's turn";
        case rules::MoveError::MustDrawFirst: return "the seat has not drawn";
        case rules::MoveError::AlreadyDrew: return "the seat has drawn already";
        case rules::MoveError::EmptyPile: return "the pile is empty";
        case rules::MoveError::NotInHand: return "the card is not in the hand";
        case rules::MoveError::WrongDeclaration: return "the hand cannot be declared";
        case rules::MoveError::DropNotAllowed: return "no drop at this table now";
        case rules::MoveError::SeatLeft: return "the seat left the round";
    }
    return "refused";
}

}  // namespace

rules::Round& BoardManager::dealRound(int deckCount, int dealer) {
    // Static, so the variant outlives every round made with it.
    static const rules::PointsVariant points;
    round = std::make_shared<rules::Round>(table, points);
    round->deal(eng::Random::range, deckCount, dealer);
    return *round;
}

rules::MoveError BoardManager::play(const rules::Move& move) {
    // A move before the deal is neither counted nor logged, as there is no round to disagree with.
    if (!round) return rules::MoveError::NotDealt;
    const rules::MoveError e = round->apply(move);
    if (e != rules::MoveError::None) {
        ++refusedMoves;
        eng::Log::warning("Player " + std::to_string(move.seat) + "'s " + moveName(move.kind) +
                          " is not the round's: " + errorName(e));
    }
    return e;
}

void BoardManager::SetupComplete() {
    if (Dealer* d = Dealer::instance) d->DistributeToAll();
}

void BoardManager::OnCardDealt() { gameLoop = startCoroutine(StartGame()); }

// Numbers outside 1 to N, such as currentTurn's initial 0, give null instead of reading past the
// vector.
Seat* BoardManager::seatAt(int seat) const {
    if (seat < 1 || seat > static_cast<int>(Players.size())) return nullptr;
    eng::GameObject* g = Players[static_cast<size_t>(seat - 1)].get();
    return g ? g->getComponent<Seat>() : nullptr;
}

Seat* BoardManager::personSeat() const {
    for (const auto& p : Players)
        if (eng::GameObject* g = p.get())
            if (Seat* s = g->getComponent<Seat>(); s && s->playedByPerson()) return s;
    return nullptr;
}

void BoardManager::SeatDeclared(int seat) {
    // The flag and the winner are set before the other seats are told, so otherSeatDeclared() can
    // already rely on both.
    isDecalred = true;
    winner = seat;
    for (int s = 1; s <= static_cast<int>(Players.size()); ++s)
        if (Seat* other = seatAt(s); other && s != seat) other->otherSeatDeclared(seat);
}

// A number without a seat counts as not having left, so lastSeatInRound() takes an empty place as
// still playing.
bool BoardManager::hasLeftRound(int seat) const {
    const Seat* s = seatAt(seat);
    return s && s->hasLeftRound();
}

bool BoardManager::anySeatLeft() const {
    for (int s = 1; s <= static_cast<int>(Players.size()); ++s)
        if (hasLeftRound(s)) return true;
    return false;
}

// With seats 1, 2 and 4 gone from a table of four, playing ends at 1 and last at 3, so 3 is
// returned. A table with a single seat gives 0, so nobody wins there merely by being alone.
int BoardManager::lastSeatInRound() const {
    int playing = 0, last = 0;
    for (int s = 1; s <= static_cast<int>(Players.size()); ++s)
        if (!hasLeftRound(s)) {
            ++playing;
            last = s;
        }
    return playing == 1 && Players.size() > 1 ? last : 0;
}

void BoardManager::recordLeaveCost() const {
    const int64_t cost = leaveCost();
    // Said before it is saved: every value kept has been said.
    eng::Log::info("Leaving the round now costs " + std::to_string(cost) + " coins");
    eng::Prefs::Transaction turn;
    RoundLedger::record(cost);
}

eng::Co BoardManager::StartGame() {
    // The only ChangeTurn() call in this routine. Inside the loop currentTurn is just read, so a
    // turn that ended without moving it on would start the same seat again.
    ChangeTurn();
    // The dealt hand is at stake from the first turn on: a round abandoned
    // before any turn finished is not re-dealt for free.
    recordLeaveCost();
    while (!isDecalred) {
        // Alone in the round (the other seat dropped at a table of two): the
        // last seat wins it at once, as a declaration.
        if (const int last = lastSeatInRound(); last > 0) {
            if (Seat* alone = seatAt(last)) {
                eng::Log::info("Player " + std::to_string(last) + " is the last seat in the round and wins it");
                alone->winAlone();
            }
            // Once winAlone() has led to a declaration no further turn starts; otherwise the last
            // seat plays on.
            if (isDecalred) break;
        }
        if (hasLeftRound(currentTurn)) {
            eng::Log::error("Every seat has left the round: the turn loop stops");
            co_return;
        }
        ++turnsStarted;
        Seat* seat = seatAt(currentTurn);
        if (!seat) {
            eng::Log::error("No seat " + std::to_string(currentTurn) + " at the table: the turn loop stops");
            co_return;
        }
        eng::Routine turn = seat->startCoroutine(seat->TurnHandler());
        // A turn routine that ended without waiting at all must not spin the
        // loop inside one frame.
        if (turn.done())
            co_await eng::NextFrame{};
        else
            co_await turn;
        Dealer* d = Dealer::instance;
        // Checked between turns, so a refill comes before the next seat's routine starts. A
        // missing deck object is treated like one without values.
        if (d && (!d->deck || !d->deck->hasCardValues())) d->restoreStockCards();
        recordLeaveCost();
    }

    // The end of the round: the seats that are not the person's show their
    // hands one after another, then the person's seat declares.
    if (SoundManager* sm = SoundManager::instance.get()) sm->Play(Enums::Sound::GameDeclare);
    for (int s = 1; s <= static_cast<int>(Players.size()); ++s) {
        Seat* seat = seatAt(s);
        // Seats passed over here add no wait, so the pauses fall only between hands really shown.
        if (!seat || seat->playedByPerson() || seat->isDeclared()) continue;
        // Real time, so the showing of hands goes on even at time scale 0.
        co_await eng::WaitForSecondsRealtime(1.2);
        // Looked up again because the seat may have gone during the wait.
        if (Seat* again = seatAt(s)) again->declareHand();
    }
    // Awaiters are named: the compiler mishandles temporaries with
    // non-trivial destructors inside a co_await expression.
    const eng::WaitUntil personDeclared([this] {
        // Evaluated anew at each check. Without a person's seat the wait ends at once, so a table
        // of bots still reaches its result.
        Seat* p = personSeat();
        return !p || p->isDeclared() || p->hasLeftRound();
    });
    co_await personDeclared;
    co_await eng::WaitForSecondsRealtime(1.0);
    {
        // The round's result is saved as one: the chips, the counts and the
        // counters it advances.
        eng::Prefs::Transaction result;
        if (ScoreBoard* sb = ScoreBoard::instance) sb->ShowScoreBoard();
        if (onRoundFinished) onRoundFinished();
        UserPrefs::GamesPlayed(eng::saturatingAdd(UserPrefs::GamesPlayed(), 1));
        // Closed inside the same transaction as the settlement, so the store does not keep a paid
        // result beside a cost still open.
        RoundLedger::close();
    }
    // A result the store could not keep is not claimed as won or paid.
    if (eng::Prefs::saveFailing()) {
        if (ScoreBoard* sb = ScoreBoard::instance) sb->resultNotSaved();
        // The round is over all the same: its ledger must not charge it
        // later as a round left open.
        if (RoundLedger::pending() > 0) startCoroutine(closeLedgerOnceSaved());
    }
    if (internetAvailable && internetAvailable()) {
        int played = UserPrefs::GamesPlayed();
        // While RateUs is 0 the popup comes at games 7, 14, 21 and so on. While it is 1, it comes
        // only at multiples of 100, and the value returns to 0, so after game 100 the next chance
        // is game 105.
        if (played % 7 == 0 && UserPrefs::RateUs() == 0) {
            if (eng::GameObject* g = rateUsPopup.get()) g->setActive(true);
        } else if (played % 100 == 0 && UserPrefs::RateUs() == 1) {
            if (eng::GameObject* g = rateUsPopup.get()) g->setActive(true);
            UserPrefs::RateUs(0);
        }
    }
}

eng::Co BoardManager::closeLedgerOnceSaved() {
    // Tried again every 2 s until the store takes the write (which also ends
    // the notice that saving fails).
    while (RoundLedger::pending() > 0) {
        // Waits before the first attempt, as the store has only just failed. The loop also ends if
        // the ledger is closed from elsewhere.
        co_await eng::WaitForSecondsRealtime(2.0);
        RoundLedger::close();
    }
}

void BoardManager::OnRestartClick() {
    // A balance equal to the minimum is enough to play on.
    if (UserPrefs::Coins() < table.minBalance()) {
        if (eng::GameObject* g = warningPopup.get()) g->setActive(true);
        return;
    }
    eng::SceneManager::loadScene(eng::SceneManager::activeSceneName(), table);
}

void BoardManager::Reset() {
    for (int s = 1; s <= static_cast<int>(Players.size()); ++s)
        if (Seat* seat = seatAt(s)) seat->Reset();
}

// Examples: 1000 gives "$ 1000", 1500 gives "$ 1.5 K", 100000 gives "$ 1 L" and 12500000 gives "$
// 1.25 Cr". The unit is chosen before rounding, so 99999 becomes "$ 100 K", not "$ 1 L". Negative
// amounts take the first branch and are written in full.
std::string BoardManager::GetStringFromCoin(int64_t pcoins) {
    if (pcoins <= 1000) return "$ " + std::to_string(pcoins);
    float divisor;
    const char* unit;
    if (pcoins < 100000) {
        divisor = 1000.f;
        unit = " K";
    } else if (pcoins < 10000000) {
        divisor = 100000.f;
        unit = " L";
    } else {
        divisor = 10000000.f;
        unit = " Cr";
    }
    // Single-precision quotient, then two decimals with ties to even (the
    // default rounding mode of nearbyint).
    const float x = static_cast<float>(pcoins) / divisor;
    const double rounded = std::nearbyint(static_cast<double>(x) * 100.0) / 100.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", rounded);
    // The point stops the stripping of zeros before the whole digits: "100.00" becomes "100." and
    // then "100", never "1".
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return "$ " + s + unit;
}

int64_t BoardManager::leaveCost() const {
    if (settled) return 0;
    const Seat* p = personSeat();
    if (!p) return 0;
    const int points = p->handPoints();
    if (points <= 0) return 0;
    // A person who declared pays nothing as the winner or while no declaration stands. After
    // another seat won, a shown hand of 35 points at stake 10 still costs 350.
    if (p->isDeclared() && (!isDecalred || winner == p->seatNumber())) return 0;
    // Multiplied in 64 bits, where the product cannot overflow, then cut to its low 32 bits; a
    // plain int product could overflow, which is undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(points) * table.stake));
}

std::string BoardManager::seatName(int seat) const {
    const Seat* s = seatAt(seat);
    return s ? s->seatName() : std::string();
}

eng::GameObject* BoardManager::showDeclareBadge(eng::GameObject* seat) const {
    if (!declarePrefab || !seat) return nullptr;
    eng::GameObject* badge = eng::GameObject::instantiate(*declarePrefab, seat);
    badge->localPosition = {};
    eng::GameObject* top = seat;
    while (top->parent()) top = top->parent();
    // A seat without a parent is the top itself, and the badge simply stays its child.
    if (top != seat) {
        badge->setParent(top, true);
        badge->setAsLastSibling();
    }
    eng::GameObject::destroy(badge, 1.f);
    return badge;
}

void BoardManager::requiredReferences(eng::RequiredRefs& r) {
    // The names are plain strings that the compiler does not check against the fields, so a
    // renamed or added reference has to be changed here by hand.
    r("Players", Players)("betPointsText", betPointsText)("userCoinsText", userCoinsText);
    r("declarePrefab", declarePrefab)("rateUsPopup", rateUsPopup)("warningPopup", warningPopup);
    r("discardTransform", discardTransform);
}
