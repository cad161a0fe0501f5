/*
 * Plays whole games of rules::Game without a scene and gathers counts and rule violations in a
 * GameStats. playGames creates one policy and one clock per seat and keeps them for all its games;
 * within a deal each pass advances the clock, asks the policy whose turn it is for a single move
 * and applies it. The policies turn a solver's answer into that move, and the table's bot levels
 * are wrapped so that they can start afresh at each deal. A game that ends normally is then
 * replayed from its deal records by checkGame, which keeps its own totals, chips and dealer to
 * compare with the recorded ones.
 */
#include "testkit/GameRunner.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

#include "bots/StandardPolicy.h"
#include "bots/StrongPolicy.h"
#include "rules/Deck.h"
#include "rules/Game.h"
#include "rules/HandAdvice.h"
#include "rules/HandSolver.h"
#include "rules/Round.h"
#include "rules/TurnClock.h"
#include "rules/Variant.h"

namespace sim {

namespace {

// The solver takes shared pointers, so the values are copied into new ones; its answer points at
// these copies and not at the seat's view.
meld::Cards shared(const std::vector<CardValue>& values) {
    meld::Cards out;
    for (const CardValue& v : values) out.push_back(std::make_shared<CardValue>(v));
    return out;
}

// Dereferences each pointer, so the list may not hold a null.
std::vector<CardValue> plain(const meld::Cards& cards) {
    std::vector<CardValue> out;
    for (const CardValueRef& c : cards) out.push_back(*c);
    return out;
}

std::vector<std::vector<CardValue>> meldGroups(const meld::HandSolution& s) {
    std::vector<std::vector<CardValue>> out;
    for (const meld::SolvedGroup& g : s.melds) out.push_back(plain(g.cards));
    return out;
}

// After the draw: the declaration when the solver finds one, else `fallback`.
rules::Move declareOr(const rules::SeatView& v, const meld::HandSolution& s, const CardValue& fallback) {
    // Both flags are needed: a hand can be solved and still not be declarable, and then the
    // fallback is thrown. The declaration carries the melds alone, without the discard or the
    // deadwood.
    if (s.solved && s.declarable) return rules::Move::declare(v.seat, meldGroups(s));
    return rules::Move::discard(v.seat, fallback);
}

// The cards outside the solution's melds that count the most points.
std::vector<CardValue> highestLoose(const meld::HandSolution& s, const std::vector<CardValue>& hand) {
    // The solver's suggested discard is kept apart from the deadwood, so it is added here. With
    // neither, the whole hand is the choice, so the result is empty only for an empty hand; the
    // callers index into it and need at least one card.
    std::vector<CardValue> loose = plain(s.deadwood);
    if (s.discard) loose.push_back(*s.discard);
    if (loose.empty()) loose = hand;
    // Starts below 0 so that cards counting 0 points can still be the highest.
    int best = -1;
    for (const CardValue& c : loose) best = std::max(best, c.GetPoints());
    // Keeps ties in their old order: loose cards of 10, 4 and 10 points leave the two tens.
    std::erase_if(loose, [best](const CardValue& c) { return c.GetPoints() != best; });
    return loose;
}

}  // namespace

// A deal gone stale is given up where a drop is offered.
static bool staleDrop(const rules::SeatView& v) { return v.dropAllowed && v.thrown.size() >= kStaleThrows; }

// Gives one move per call, so a normal turn takes two calls: the draw, then the throw or
// declaration once drewThisTurn is set. The stale test comes first, because it has to win over
// drawing again.
rules::Move SimplePolicy::nextMove(const rules::SeatView& v) {
    if (staleDrop(v)) return rules::Move::drop(v.seat);
    if (!v.drewThisTurn) return rules::Move::drawStock(v.seat);
    const meld::HandSolution s = meld::solveHand(shared(v.hand), v.wildRank, meld::Throw::Best);
    const std::vector<CardValue> top = highestLoose(s, v.hand);
    // The upper bound is the size itself, so range() has to exclude it. The card is picked before
    // declareOr looks at the solution, so a declaration uses up a random number as well; picking
    // later would change the games a seed gives.
    return declareOr(v, s, top[static_cast<size_t>(rng_.range(0, static_cast<int>(top.size())))]);
}

rules::Move SolverPolicy::nextMove(const rules::SeatView& v) {
    if (staleDrop(v)) return rules::Move::drop(v.seat);
    const meld::Cards hand = shared(v.hand);
    if (!v.drewThisTurn) {
        // An empty waste pile has no top to dereference, so it is tested first and leads to the
        // stock.
        if (v.wasteTop && advice::takesWaste(hand, std::make_shared<CardValue>(*v.wasteTop), v.wildRank))
            return rules::Move::drawWaste(v.seat);
        return rules::Move::drawStock(v.seat);
    }
    const meld::HandSolution s = advice::solveAsHeld(hand, v.wildRank);
    // When the solver names no discard, the first of the highest loose cards goes. Ties follow
    // list order, so this policy needs no random generator.
    return declareOr(v, s, s.discard ? *s.discard : highestLoose(s, v.hand).front());
}

namespace {

// A bot level at a table of the rules alone: the level's own moves, but a
// stale deal dropped as the simple policy drops it (every seat at the
// standard level passes a waste joker round for ever; at the table the
// person's seat breaks that circle).
// A level keeping the hand's arrangement from move to move (the standard
// one) starts again at every deal, and after a time-out played its turn
// for it.
class BotLevel : public rules::SeatPolicy {
public:
    using Make = std::function<std::unique_ptr<rules::SeatPolicy>()>;
    // Builds the first level at once, so nextMove has one to ask even before a restart.
    explicit BotLevel(Make make) : make_(std::move(make)), level_(make_()) {}
    rules::Move nextMove(const rules::SeatView& v) override {
        if (staleDrop(v)) return rules::Move::drop(v.seat);
        return level_->nextMove(v);
    }
    // Assigning the new level destroys the old one together with the arrangement it kept. What
    // make_ has captured lives on.
    void restart() { level_ = make_(); }

private:
    // Has to stay declared before level_: members are initialised in declaration order, and the
    // constructor calls make_ to fill level_.
    Make make_;
    std::unique_ptr<rules::SeatPolicy> level_;
};

// The simple and solver policies are no BotLevel, so the cast gives null and they are left alone;
// the simple policy's generator thus runs on from deal to deal.
void restart(rules::SeatPolicy* p) {
    if (auto* level = dynamic_cast<BotLevel*>(p)) level->restart();
}

}  // namespace

// These names have to match the ones makePolicy compares with.
std::vector<std::string> policyNames() { return {"simple", "solver", "standard", "strong"}; }

std::unique_ptr<rules::SeatPolicy> makePolicy(const std::string& name, uint64_t seed) {
    if (name == "simple") return std::make_unique<SimplePolicy>(seed);
    if (name == "solver") return std::make_unique<SolverPolicy>();
    if (name == "standard") {
        // The generator is shared by the factory and each policy it makes, so it continues after a
        // restart. Created inside the factory, it would begin the same sequence again at every
        // deal.
        auto random = std::make_shared<rules::SeededRandom>(seed);
        return std::make_unique<BotLevel>([random]() -> std::unique_ptr<rules::SeatPolicy> {
            StandardPolicy::Hooks hooks;
            hooks.range = [random](int lo, int hi) { return random->range(lo, hi); };
            return std::make_unique<StandardPolicy>(std::move(hooks));
        });
    }
    if (name == "strong")
        return std::make_unique<BotLevel>([]() -> std::unique_ptr<rules::SeatPolicy> { return std::make_unique<StrongPolicy>(); });
    return nullptr;
}

namespace {

struct Player {
    std::unique_ptr<rules::SeatPolicy> policy;
    rules::TurnClock clock;
    bool human = false;
};

// Deal 0 stands for the game as a whole: at(3, 2) gives "game 3, deal 2: " and at(3, 0) gives
// "game 3: ".
std::string at(int game, int deal) {
    return "game " + std::to_string(game) + (deal > 0 ? ", deal " + std::to_string(deal) : "") + ": ";
}

// Every other seat still in the deal shows its hand as the solver arranges it.
void showHands(rules::Game& g) {
    const rules::Round& r = *g.round();
    // rs numbers the seats of the round, which can differ from the game's numbering, so the move
    // below is addressed through gameSeat().
    for (int rs = 1; rs <= r.seats(); ++rs) {
        if (rs == r.winner() || r.dropped(rs)) continue;
        const std::vector<CardValue> hand = r.hand(rs);
        // The hand is shown as it stands, so the solver is told not to set a card aside for
        // throwing.
        const meld::HandSolution s = meld::solveHand(shared(hand), r.wildRank(), meld::Throw::None);
        g.apply(rules::Move::group(g.gameSeat(rs), meldGroups(s)));
    }
}

// The runner's own reading of a finished game, beside Game::check().
void checkGame(const rules::Game& g, const rules::Variant& v, int n, std::vector<std::string>& out) {
    const int seats = g.seats(), limit = v.eliminationTotal();
    // State carried from deal to deal. A variant without elimination has a limit of 0, and one
    // without chips starts with 0 of them, which switches the matching checks off or lets them
    // hold trivially.
    std::vector<long long> totals(static_cast<size_t>(seats), 0), chips(static_cast<size_t>(seats), v.startChips());
    std::vector<bool> out_(static_cast<size_t>(seats), false);
    int dealer = 0;
    for (const rules::DealRecord& d : g.deals()) {
        long long chipSum = 0;
        int inDeal = 0;
        for (int s = 1; s <= seats; ++s) {
            const size_t i = static_cast<size_t>(s - 1);
            // out_ still tells who was out before this deal; it is updated at the end of the loop
            // body.
            if (d.dealtIn[i] && out_[i]) out.push_back(at(n, d.number) + "seat " + std::to_string(s) + " dealt in while out");
            if (!d.dealtIn[i] && !out_[i]) out.push_back(at(n, d.number) + "seat " + std::to_string(s) + " left out while in");
            inDeal += d.dealtIn[i];
            totals[i] += d.result.points[i];
            chips[i] += v.startChips() > 0 ? d.result.chips[i] : 0;
            chipSum += chips[i];
            // The record's total has to equal the points summed so far: deals of 20, 0 and 35
            // points need totals of 20, 20 and 55.
            if (totals[i] != d.totals[i]) out.push_back(at(n, d.number) + "seat " + std::to_string(s) + " total differs");
            if (chips[i] < 0) out.push_back(at(n, d.number) + "seat " + std::to_string(s) + " below 0 chips");
        }
        // The range test comes first because the winner's number is used as an index right after
        // it.
        if (d.result.winner < 1 || !d.dealtIn[static_cast<size_t>(d.result.winner - 1)] ||
            d.result.points[static_cast<size_t>(d.result.winner - 1)] != 0)
            out.push_back(at(n, d.number) + "the winner did not win it with 0 points");
        if (chipSum != static_cast<long long>(v.startChips()) * seats) out.push_back(at(n, d.number) + "chips not conserved");
        if (inDeal < 2) out.push_back(at(n, d.number) + "fewer than two seats dealt in");
        // The dealer is the next seat in after the last one.
        int expect = 0;
        // Starts one seat after the last dealer and wraps round, trying each seat once. With 4
        // seats and dealer 3 the order is 4, 1, 2, 3, so with seat 4 out the deal belongs to seat
        // 1. The initial dealer 0 makes the search begin at seat 1.
        for (int k = 1, s = dealer % seats + 1; k <= seats && expect == 0; ++k, s = s % seats + 1)
            if (!out_[static_cast<size_t>(s - 1)]) expect = s;
        if (d.dealer != expect)
            out.push_back(at(n, d.number) + "dealer " + std::to_string(d.dealer) + ", not " + std::to_string(expect));
        // Follows the recorded dealer even when it differed, so one wrong dealer is not reported
        // again at each later deal.
        dealer = d.dealer;
        for (int s = 1; s <= seats; ++s) {
            const size_t i = static_cast<size_t>(s - 1);
            // Reaching the limit is enough: with a limit of 101 a total of exactly 101 is out.
            const bool nowOut = limit > 0 && totals[i] >= limit;
            const bool listed = std::count(d.outNow.begin(), d.outNow.end(), s) > 0;
            if (nowOut && !out_[i] && !listed) out.push_back(at(n, d.number) + "seat " + std::to_string(s) + " out unannounced");
            if (listed && (out_[i] || !nowOut)) out.push_back(at(n, d.number) + "seat " + std::to_string(s) + " put out wrongly");
            // Has to come after both tests, which compare with the state before this deal.
            out_[i] = nowOut;
        }
    }
    // The end: what each variant ends on, and the coins.
    int in = 0;
    for (int s = 1; s <= seats; ++s) in += !out_[static_cast<size_t>(s - 1)];
    const int dealsPlayed = g.dealsPlayed();
    if (v.name() == "points" && dealsPlayed != 1) out.push_back(at(n, 0) + "a points game of " + std::to_string(dealsPlayed) + " deals");
    // The number of winners is tested before the first is read, so an empty list is reported and
    // not indexed.
    if (limit > 0 && (in != 1 || g.winners().size() != 1 || out_[static_cast<size_t>(g.winners()[0] - 1)]))
        out.push_back(at(n, 0) + "a pool game ended with " + std::to_string(in) + " seats in");
    if (v.startChips() > 0) {
        // The number of deals is read back from the starting chips, a fixed amount for each deal.
        const int deals = v.startChips() / rules::DealsVariant::kChipsPerDeal;
        if (dealsPlayed != deals) out.push_back(at(n, 0) + "a deals game of " + std::to_string(dealsPlayed) + " deals");
        long long best = *std::max_element(chips.begin(), chips.end());
        for (int s = 1; s <= seats; ++s) {
            const bool top = chips[static_cast<size_t>(s - 1)] == best;
            const bool won = std::count(g.winners().begin(), g.winners().end(), s) > 0;
            // Works both ways: a seat with the most chips has to be a winner, and a winner has to
            // have the most. Seats level at the top all win.
            if (top != won) out.push_back(at(n, 0) + "seat " + std::to_string(s) + " and the most chips disagree");
        }
    }
    long long sum = 0, fees = 0, prizes = 0;
    for (const rules::CoinMove& m : g.coinMoves()) {
        sum += m.amount;
        // A fee is booked as a negative amount, so subtracting it makes fees positive. Four seats
        // paying 100 give fees of 400, and a prize of 400 brings the sum of the moves to 0.
        if (m.reason == rules::CoinReason::EntryFee) fees -= m.amount;
        if (m.reason == rules::CoinReason::Prize) prizes += m.amount;
    }
    if (sum != 0) out.push_back(at(n, 0) + "coins moved add up to " + std::to_string(sum));
    if (v.playsForPrize() && (fees != g.table().entryFee * seats || prizes != fees))
        out.push_back(at(n, 0) + "fees " + std::to_string(fees) + " and prizes " + std::to_string(prizes));
}

}  // namespace

GameStats playGames(const GameOptions& o) {
    GameStats st;
    st.wins.assign(static_cast<size_t>(std::max(o.seats, 0)), 0.0);
    const auto variant = rules::makeVariant(o.variant);
    if (!variant) {
        st.violations.push_back("no variant \"" + o.variant + "\"");
        return st;
    }
    std::vector<Player> players(static_cast<size_t>(o.seats));
    for (int s = 1; s <= o.seats; ++s) {
        Player& p = players[static_cast<size_t>(s - 1)];
        p.human = s == o.seats;
        // Gives each seat a seed of its own: seed 1 with four seats gives 17 to 20, seed 2 gives
        // 33 to 36. Up to 16 seats, neighbouring game seeds do not overlap.
        p.policy = makePolicy(p.human && !o.human.empty() ? o.human : o.bots, o.seed * 16 + static_cast<uint64_t>(s));
        if (!p.policy) {
            st.violations.push_back("no seat policy \"" + (p.human && !o.human.empty() ? o.human : o.bots) + "\"");
            return st;
        }
    }
    rules::TableConfig table;
    table.seats = o.seats;
    table.stake = o.stake;
    table.variant = o.variant;
    table.entryFee = o.entryFee;
    rules::SeededRandom shoe(o.seed);
    // Thinking times and absences have a generator apart from the shoe, so switching the timer on
    // does not change how the cards are shuffled.
    std::mt19937_64 time(o.seed ^ 0x7469'6d65ULL);
    const auto chance = [&time](double p) { return std::uniform_real_distribution<double>(0, 1)(time) < p; };
    const auto thinkMs = [&time] { return std::uniform_int_distribution<int64_t>(1000, 3000)(time); };

    for (int n = 1; n <= o.games; ++n) {
        rules::Game g(table, *variant);
        for (Player& p : players) p.clock.refill(p.human);
        bool stopped = false;
        while (!g.over() && !stopped) {
            // Tested before dealing, so exactly dealCap deals can be played before the game is
            // given up.
            if (g.dealsPlayed() >= o.dealCap) {
                st.violations.push_back(at(n, 0) + "not over after " + std::to_string(o.dealCap) + " deals");
                stopped = true;
                break;
            }
            // Passed by reference so that the generator itself advances; a copy would leave it
            // where it was and repeat the same shuffle.
            g.deal(std::ref(shoe));
            for (Player& p : players) restart(p.policy.get());
            // The running deal is not yet among the played ones, hence the 1.
            const int dealNo = g.dealsPlayed() + 1;
            int moves = 0, turnSeat = 0;
            bool away = false;
            while (!g.dealDecided()) {
                // Counts passes, so a draw, a throw and a time-out each add one; a turn usually
                // takes two.
                if (++moves > o.turnCap) {
                    st.violations.push_back(at(n, dealNo) + "undecided after " + std::to_string(o.turnCap) + " moves");
                    stopped = true;
                    break;
                }
                const int seat = g.turn();
                Player& p = players[static_cast<size_t>(seat - 1)];
                const rules::Round& r = *g.round();
                // A turn spans several passes. The clock is started and the absence decided on the
                // first one alone, so the seat is away for the whole turn or not at all.
                if (seat != turnSeat) {  // a turn begins
                    p.clock.startTurn();
                    away = o.timer && p.human && chance(o.awayPerTurn);
                    turnSeat = seat;
                }
                if (o.timer && p.clock.advance(away ? 120000 : thinkMs())) {
                    // The seat and its state are read before timeOut(), which may pass the turn
                    // on; afterwards they tell whether the time-out made this seat drop.
                    const bool wasIn = !r.dropped(r.turn());
                    const int rs = r.turn();
                    const rules::MoveError e = g.timeOut();
                    if (e != rules::MoveError::None)
                        st.violations.push_back(at(n, dealNo) + "a time-out was refused (" + std::to_string(static_cast<int>(e)) + ")");
                    ++st.timeOuts;
                    // The turn was played without the policy, so an arrangement it kept no longer
                    // fits the hand.
                    restart(p.policy.get());
                    if (wasIn && g.round()->dropped(rs)) ++st.timeOutDrops;
                    // No seat has the number 0, so the next pass begins a new turn even if the
                    // same seat is up again.
                    turnSeat = 0;
                    continue;
                }
                const rules::Move m = p.policy->nextMove(g.viewFor(seat));
                const rules::MoveError e = g.apply(m);
                if (e != rules::MoveError::None) {
                    st.violations.push_back(at(n, dealNo) + "seat " + std::to_string(seat) + "'s move was refused (" +
                                            std::to_string(static_cast<int>(e)) + ")");
                    stopped = true;
                    break;
                }
                if (m.kind == rules::MoveKind::Drop) ++st.drops;
                // These moves end the turn. After a draw the clock keeps running for the throw
                // that follows.
                if (m.kind == rules::MoveKind::Discard || m.kind == rules::MoveKind::Declare ||
                    m.kind == rules::MoveKind::Drop) {
                    p.clock.stop();
                    turnSeat = 0;
                }
            }
            st.moves += moves;
            if (stopped) break;
            // The hands have to be shown before endDeal() settles them. A deal decided by drops
            // has no declaration and skips this.
            if (g.round()->declared()) showHands(g);
            const rules::DealRecord* d = g.endDeal();
            if (!d) {
                st.violations.push_back(at(n, dealNo) + "a decided deal did not settle");
                stopped = true;
                break;
            }
            st.eliminations += static_cast<long long>(d->outNow.size());
        }
        ++st.games;
        for (const std::string& v : g.violations()) st.violations.push_back(at(n, 0) + v);
        for (const std::string& v : g.check()) st.violations.push_back(at(n, 0) + v);
        // A stopped game keeps its violations, moves, drops and time-outs in the statistics, but
        // adds nothing to the deals, wins and coins below.
        if (stopped) continue;
        ++st.finished;
        checkGame(g, *variant, n, st.violations);
        st.deals += g.dealsPlayed();
        st.maxDeals = std::max(st.maxDeals, g.dealsPlayed());
        const std::vector<int>& w = g.winners();
        if (w.size() > 1) ++st.sharedWins;
        // Two winners get 0.5 each, so a finished game adds 1 in total.
        for (int s : w) st.wins[static_cast<size_t>(s - 1)] += 1.0 / static_cast<double>(w.size());
        for (const rules::CoinMove& m : g.coinMoves()) {
            if (m.reason == rules::CoinReason::EntryFee) st.coinsIn -= m.amount;
            if (m.reason == rules::CoinReason::Prize) st.coinsOut += m.amount;
        }
    }
    return st;
}

}  // namespace sim
