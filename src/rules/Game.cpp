/*
 * Plays a series of deals by handing each one to a Round and folding its result into records kept
 * by table seat. Starting a deal builds seatOf_, the map from the Round's compact numbering to the
 * table's, and moves and views are translated through it. A decided deal waits for endDeal(),
 * called from outside or by leave(), which books points, chips and coins, releases the Round and
 * may finish the game. Between deals round_ is null and seatOf_ is empty, and the guards rely on
 * that.
 */
#include "rules/Game.h"

#include <algorithm>
#include <utility>

#include "rules/Deck.h"

namespace rules {

const char* coinReasonName(CoinReason reason) {
    switch (reason) {
        case CoinReason::EntryFee: return "entry_fee";
        case CoinReason::Prize: return "prize";
        case CoinReason::Round: return "round";
    }
    return "round";
}

// The variant is held by reference and must outlive the game. The per-seat vectors are sized here
// once, so seat s stays at index s - 1.
Game::Game(TableConfig table, const Variant& variant) : table_(std::move(table)), variant_(variant) {
    if (table_.seats < 1) table_.seats = 1;
    const size_t n = static_cast<size_t>(table_.seats);
    out_.assign(n, false);
    gone_.assign(n, false);
    totals_.assign(n, 0);
    chips_.assign(n, variant_.startChips());
    timeOutStreak_.assign(n, 0);
    // Four seats at a fee of 100 give four moves of -100 and a pool of 400. feesIn_ is not touched
    // again, so check() can tell whether the pool changed before the end.
    if (variant_.playsForPrize() && table_.entryFee > 0)
        for (int s = 1; s <= table_.seats; ++s) {
            coins_.push_back({s, -table_.entryFee, CoinReason::EntryFee});
            prizePool_ += table_.entryFee;
            feesIn_ += table_.entryFee;
        }
    if (seatsIn() <= 1) finishGame();
}

int Game::seatsIn() const {
    int n = 0;
    for (int s = 1; s <= table_.seats; ++s) n += in(s);
    return n;
}

// Looks first at the seat following `after`, wraps past the last seat and tries `after` itself
// last, so a sole remaining seat follows itself. Passing the seat count starts the search at seat
// 1; 0 means no seat is in.
int Game::nextSeatIn(int after) const {
    for (int k = 1, s = after % table_.seats + 1; k <= table_.seats; ++k, s = s % table_.seats + 1)
        if (in(s)) return s;
    return 0;
}

int Game::roundSeat(int seat) const {
    for (size_t i = 0; i < seatOf_.size(); ++i)
        if (seatOf_[i] == seat) return static_cast<int>(i) + 1;
    return 0;
}

int Game::gameSeat(int roundSeat) const {
    return roundSeat >= 1 && roundSeat <= static_cast<int>(seatOf_.size()) ? seatOf_[static_cast<size_t>(roundSeat - 1)]
                                                                           : 0;
}

int Game::turn() const { return round_ ? gameSeat(round_->turn()) : 0; }

bool Game::dealDecided() const { return round_ && (round_->declared() || round_->seatsIn() <= 1); }

bool Game::startDeal() {
    if (over_ || round_) return false;
    // The dealer: seat 1 first (or the first seat in), then the next seat in.
    dealer_ = deals_.empty() && in(1) ? 1 : nextSeatIn(dealer_ == 0 ? table_.seats : dealer_);
    // Round seat 1 is the dealer, then the seats in after it in seat order.
    seatOf_.clear();
    // With four seats, dealer 3 and seat 1 out, this gives {3, 4, 2}: the Round's seat 2 is table
    // seat 4.
    for (int k = 0, s = dealer_; k < table_.seats; ++k, s = s % table_.seats + 1)
        if (in(s)) seatOf_.push_back(s);
    TableConfig c = table_;
    c.seats = static_cast<int>(seatOf_.size());
    round_ = std::make_unique<Round>(c, variant_);
    std::fill(timeOutStreak_.begin(), timeOutStreak_.end(), 0);
    return true;
}

bool Game::deal(const std::function<int(int, int)>& range, int deckCount) {
    if (!startDeal()) return false;
    round_->deal(range, deckCount, 1);
    return true;
}

bool Game::deal(std::vector<CardValue> shoe) {
    if (!startDeal()) return false;
    round_->deal(std::move(shoe), 1);
    return true;
}

// The checks run from the table inward, so the Round is asked only about seats that are dealt in
// and still active. The move is renumbered on a copy, because the streak below is kept by table
// seat.
MoveError Game::apply(const Move& move) {
    if (!round_) return MoveError::NotDealt;
    if (move.seat < 1 || move.seat > table_.seats) return MoveError::NoSuchSeat;
    const int rs = roundSeat(move.seat);
    if (rs == 0 || gone(move.seat) || round_->dropped(rs)) return MoveError::SeatLeft;
    if (dealDecided() && move.kind != MoveKind::Group) return MoveError::RoundOver;
    Move m = move;
    m.seat = rs;
    const MoveError e = round_->apply(m);
    // A draw does not clear the streak: a seat that draws and then runs out of time has still not
    // ended its own turn. A refused move does not clear it either.
    if (e == MoveError::None && (move.kind == MoveKind::Discard || move.kind == MoveKind::Declare))
        timeOutStreak_[static_cast<size_t>(move.seat - 1)] = 0;
    return e;
}

MoveError Game::timeOut() {
    if (!round_) return MoveError::NotDealt;
    if (dealDecided()) return MoveError::RoundOver;
    const int rs = round_->turn();
    const int seat = gameSeat(rs);
    int& streak = timeOutStreak_[static_cast<size_t>(seat - 1)];
    // Counted before the limit is tested, so with a limit of 3 the third time-out in a row already
    // drops the seat. A limit of 0 turns dropping off.
    ++streak;
    ++timeOutsAll_;
    const int limit = variant_.timeOutsToDrop();
    if (limit > 0 && streak >= limit) {
        if (!round_->drewThisTurn()) {
            // Drawn first, so that it is a middle drop.
            if (round_->apply(Move::drawStock(rs)) != MoveError::None) round_->apply(Move::drawWaste(rs));
        }
        // A refused drop falls through to a plain discard, using the card drawn above if that draw
        // succeeded. The streak stays at the limit or over it, so another time-out in a row tries
        // the drop again.
        if (round_->apply(Move::drop(rs)) == MoveError::None) return MoveError::None;
    }
    if (!round_->drewThisTurn()) {
        MoveError e = round_->apply(Move::drawStock(rs));
        if (e == MoveError::EmptyPile) e = round_->apply(Move::drawWaste(rs));
        if (e != MoveError::None) return e;
    }
    // The card drawn is the last one the hand received.
    return round_->apply(Move::discard(rs, round_->hand(rs).back()));
}

bool Game::leave(int seat) {
    // A decided deal is settled first: what was won before leaving stands.
    if (dealDecided()) endDeal();
    // Tested after the settlement, which may itself have ended the game or put this seat out; the
    // call then returns false.
    if (over_ || seat < 1 || seat > table_.seats || !in(seat)) return false;
    gone_[static_cast<size_t>(seat - 1)] = true;
    if (round_ && !dealDecided())
        if (const int rs = roundSeat(seat); rs != 0 && !round_->dropped(rs)) round_->withdraw(rs);
    // With a deal still open the game is not finished here, even if one seat is left: endDeal()
    // has to book that deal first and then finishes the game itself.
    if (!round_ && seatsIn() <= 1) finishGame();
    return true;
}

const DealRecord* Game::endDeal() {
    if (!dealDecided()) return nullptr;
    const Round& r = *round_;
    const int k = r.seats();
    int winner = r.winner();
    bool byDrops = false;
    RoundResult rr;
    if (winner != 0) {
        rr = round_->settle();
    } else {
        // Without a declaration the winner is the one seat that has not dropped. The variant then
        // settles directly from the points, 0 for the winner and the Round's own figure for each
        // other seat.
        for (int s = 1; s <= k; ++s)
            if (!r.dropped(s)) winner = s;
        byDrops = true;
        std::vector<int> pts;
        for (int s = 1; s <= k; ++s) pts.push_back(s == winner ? 0 : r.points(s));
        rr = variant_.settle(pts, winner, r.config());
    }

    const size_t n = static_cast<size_t>(table_.seats);
    DealRecord d;
    d.number = static_cast<int>(deals_.size()) + 1;
    d.dealer = dealer_;
    d.byDrops = byDrops;
    d.dealtIn.assign(n, false);
    d.result.winner = gameSeat(winner);
    d.result.winnerTake = rr.winnerTake;
    d.result.points.assign(n, 0);
    d.result.chips.assign(n, 0);
    for (int s = 1; s <= k; ++s) {
        const size_t g = static_cast<size_t>(gameSeat(s) - 1);
        d.dealtIn[g] = true;
        d.result.points[g] = rr.points.at(static_cast<size_t>(s - 1));
        d.result.chips[g] = rr.chips.at(static_cast<size_t>(s - 1));
    }
    const int limit = variant_.eliminationTotal();
    for (size_t g = 0; g < n; ++g) {
        totals_[g] += d.result.points[g];
        if (variant_.startChips() > 0) chips_[g] += d.result.chips[g];
        if (!variant_.playsForPrize() && d.result.chips[g] != 0)
            coins_.push_back({static_cast<int>(g) + 1, d.result.chips[g], CoinReason::Round});
        // The limit is inclusive: with a limit of 100, 95 plus 5 puts the seat out. Testing out_
        // first keeps the seat from being listed again in a later deal's outNow.
        if (limit > 0 && !out_[g] && totals_[g] >= limit) {
            out_[g] = true;
            d.outNow.push_back(static_cast<int>(g) + 1);
        }
    }
    d.totals = totals_;
    d.chips = chips_;
    deals_.push_back(std::move(d));
    // r refers to the Round and gameSeat() reads seatOf_, so both are released only after the
    // record is filled.
    round_.reset();
    seatOf_.clear();

    std::vector<RoundResult> results;
    for (const DealRecord& rec : deals_) results.push_back(rec.result);
    // The list includes the deal just stored. Finishing comes before check(), which reports a game
    // that should have ended but has not.
    if (variant_.gameOver(results) || seatsIn() <= 1) finishGame();
    for (const std::string& v : check()) violations_.push_back("deal " + std::to_string(deals_.size()) + ": " + v);
    // Points into deals_, so settling another deal may invalidate it.
    return &deals_.back();
}

void Game::finishGame() {
    if (over_) return;
    over_ = true;
    winners_.clear();
    if (variant_.startChips() > 0 || seatsIn() <= 1 || deals_.empty()) {
        // The most chips among the seats still in (with no chips: every seat still in).
        int64_t best = 0;
        for (int s = 1; s <= table_.seats; ++s) {
            if (!in(s)) continue;
            const int64_t c = chips(s);
            if (winners_.empty() || c > best) {
                winners_.assign(1, s);
                best = c;
            } else if (c == best) {
                winners_.push_back(s);
            }
        }
    } else if (const int w = deals_.back().result.winner; in(w)) {
        winners_.push_back(w);  // the points game: its round's winner
    }
    if (!variant_.playsForPrize() || winners_.empty() || prizePool_ == 0) return;
    const int64_t w = static_cast<int64_t>(winners_.size());
    // For 1000 coins and three winners the share is 333 and the rest 1, so 334, 333 and 333 are
    // paid and no coin is lost.
    const int64_t share = prizePool_ / w, rest = prizePool_ % w;
    for (int64_t i = 0; i < w; ++i)
        coins_.push_back({winners_[static_cast<size_t>(i)], share + (i < rest ? 1 : 0), CoinReason::Prize});
    prizePool_ = 0;
}

SeatView Game::viewFor(int seat) const {
    SeatView v;
    if (!round_ || roundSeat(seat) == 0) {
        v.seat = seat;
        v.seats = table_.seats;
        v.turn = turn();
        v.handSizes.assign(static_cast<size_t>(table_.seats), 0);
        v.left.assign(static_cast<size_t>(table_.seats), true);
        if (round_) {
            // A seat outside the deal borrows the view of the Round's seat 1 but takes over only
            // the fields named below; copying it whole would pass on whatever else that view holds
            // for seat 1.
            const SeatView any = round_->viewFor(1);
            for (int s = 1; s <= round_->seats(); ++s) {
                v.handSizes[static_cast<size_t>(gameSeat(s) - 1)] = any.handSizes[static_cast<size_t>(s - 1)];
                v.left[static_cast<size_t>(gameSeat(s) - 1)] = any.left[static_cast<size_t>(s - 1)];
            }
            v.wasteTop = any.wasteTop;
            v.thrown = any.thrown;
            for (Thrown& t : v.thrown) t.seat = gameSeat(t.seat);
            v.declared = any.declared;
            v.wildRank = any.wildRank;
            v.cutCard = any.cutCard;
            v.stockSize = any.stockSize;
        }
        return v;
    }
    v = round_->viewFor(roundSeat(seat));
    // Copied first because assign() below overwrites both with table-sized vectors. With seatOf_
    // {3, 4, 2}, sizes[0] lands at index 2, and seat 1 keeps 0 cards and counts as left.
    const std::vector<int> sizes = v.handSizes;
    const std::vector<bool> left = v.left;
    v.seat = seat;
    v.seats = table_.seats;
    v.turn = gameSeat(v.turn);
    for (Thrown& t : v.thrown) t.seat = gameSeat(t.seat);
    v.handSizes.assign(static_cast<size_t>(table_.seats), 0);
    v.left.assign(static_cast<size_t>(table_.seats), true);
    for (size_t r = 0; r < sizes.size(); ++r) {
        v.handSizes[static_cast<size_t>(seatOf_[r] - 1)] = sizes[r];
        v.left[static_cast<size_t>(seatOf_[r] - 1)] = left[r];
    }
    return v;
}

std::vector<std::string> Game::check() const {
    std::vector<std::string> out;
    int64_t sum = 0;
    for (const CoinMove& m : coins_) sum += m.amount;
    // With a pool of 400 still open the moves must add up to -400. A game without a pool must
    // balance to 0 after each deal, so the payments of a round have to cancel out.
    if (over_ ? sum != 0 : sum != -prizePool_)
        out.push_back("coins moved add up to " + std::to_string(sum) + " with " + std::to_string(prizePool_) +
                      " in the prize pool");
    if (prizePool_ != (over_ ? 0 : feesIn_))
        out.push_back("the prize pool holds " + std::to_string(prizePool_) + " of " + std::to_string(feesIn_) +
                      " coins of fees");
    const int limit = variant_.eliminationTotal();
    int64_t chipSum = 0;
    for (int s = 1; s <= table_.seats; ++s) {
        const size_t i = static_cast<size_t>(s - 1);
        long long t = 0;
        for (const DealRecord& d : deals_) {
            t += d.result.points[i];
            if (!d.dealtIn[i] && d.result.points[i] != 0)
                out.push_back("seat " + std::to_string(s) + " scored in deal " + std::to_string(d.number) +
                              " without playing it");
        }
        if (t != totals_[i])
            out.push_back("seat " + std::to_string(s) + " totals " + std::to_string(totals_[i]) + ", its deals " +
                          std::to_string(t));
        // Compared both ways, so a missed elimination is reported as well as a premature one.
        if (limit > 0 && out_[i] != (totals_[i] >= limit))
            out.push_back("seat " + std::to_string(s) + (out_[i] ? " is out at " : " is still in at ") +
                          std::to_string(totals_[i]));
        if (limit == 0 && out_[i]) out.push_back("seat " + std::to_string(s) + " is out in a game without a limit");
        chipSum += chips_[i];
        if (chips_[i] < 0) out.push_back("seat " + std::to_string(s) + " holds " + std::to_string(chips_[i]) + " chips");
    }
    const int64_t chipsStart = static_cast<int64_t>(variant_.startChips()) * table_.seats;
    if (chipSum != chipsStart)
        out.push_back("the chips add up to " + std::to_string(chipSum) + ", not " + std::to_string(chipsStart));
    std::vector<RoundResult> results;
    for (const DealRecord& d : deals_) results.push_back(d.result);
    const bool ends = variant_.gameOver(results) || seatsIn() <= 1;
    // Skipped while a deal is open, because leave() can bring the game down to one seat before
    // endDeal() has finished it.
    if (over_ != ends && !round_) out.push_back(over_ ? "the game ended early" : "the game did not end");
    if (over_) {
        if (winners_.empty()) out.push_back("the game ended without a winner");
        for (int w : winners_)
            if (!in(w)) out.push_back("winner seat " + std::to_string(w) + " is not in the game");
        if (limit > 0 && winners_.size() > 1) out.push_back("a pool game has more than one winner");
    }
    return out;
}

}  // namespace rules
