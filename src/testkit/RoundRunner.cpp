/*
 * Plays one round in the real game scene, frame by frame, with an AutoPlayer acting for the human,
 * and compares what the table shows with what rules::Round holds. playRound alternates a frame
 * with a step of the player, runs checkTable at turn changes and, once the round has finished,
 * checkTable and checkSettlement. The checks find the table through the instance pointers, report
 * each mismatch as a line of text and return an empty list when everything agrees. checkTable also
 * runs checkRound, so one call covers both the cards' places and the round's state.
 */
#include "testkit/RoundRunner.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bots/Bot.h"
#include "bots/BotCardGroup.h"
#include "bots/BotHelper.h"
#include "core/Enums.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "human/AutoPlayer.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "rules/CardText.h"
#include "rules/MeldRules.h"
#include "rules/TableConfig.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/Seat.h"
#include "table/ScoreBoard.h"
#include "table/Waste.h"

namespace {

std::string seatText(int s) { return "seat " + std::to_string(s); }

// Checks the two-way link between a card and the group it names (for a
// bot, the policy's record in the card's place in hand order).
void checkOwnership(Card* c, size_t place, int seat, const Bot* bot, std::vector<std::string>& out) {
    // Spelt out only for a violation: the check runs after every turn.
    auto what = [&] { return seatText(seat) + " card " + (c->cardValue ? cardToString(*c->cardValue) : "?"); };
    // A bot's hand exists twice, as displayed cards and as policy records, and the two lists have
    // to agree place by place.
    if (bot) {
        // The policy's record holds the card's value; the group record names
        // the card, and the card is shown in the group's display object.
        const HandCard* rec = bot->policy().cardAt(place);
        // The joker mark is compared besides the value, since two cards equal in suit and rank can
        // still differ in being wild. The null tests have to come before equals().
        if (!rec || !rec->cardValue || !c->cardValue || !rec->cardValue->equals(*c->cardValue) ||
            rec->cardValue->isJoker() != c->cardValue->isJoker()) {
            out.push_back(what() + " is not the policy's card in its place");
            // Stops here because the group of a wrong record would say nothing about this card.
            return;
        }
        const BotCardGroup* g = rec->botGroup;
        // Unlike the human's cards, a bot's card may not lie loose.
        if (!g) {
            out.push_back(what() + " lies in no group");
            return;
        }
        if (std::find(g->group.begin(), g->group.end(), rec) == g->group.end())
            out.push_back(what() + " is not listed by the group it names");
        if (g->isRemoved()) out.push_back(what() + " names a removed group");
        // The group's display object, the card's parent in the scene and its groupParent have to
        // be one and the same object; a group without a display object is reported too.
        const eng::GameObject* view = bot->viewOf(g);
        if (!view || c->go().parent() != view || c->groupParent.get() != view)
            out.push_back(what() + " is not placed under its group");
        return;
    }
    eng::GameObject* gp = c->groupParent.get();
    // A card of the human without a group is simply loose, which is allowed.
    if (!gp) return;
    bool listed = false;
    {
        auto* g = gp->getComponent<CardGroup>();
        // A parent without a CardGroup component counts as not listing the card.
        listed = g && std::any_of(g->group.begin(), g->group.end(), [c](const eng::Ref<Card>& r) { return r.get() == c; });
    }
    if (!listed) out.push_back(what() + " is not listed by the group it names");
    if (c->go().parent() != gp) out.push_back(what() + " is not placed under its group");
}

}  // namespace

std::vector<std::string> RoundRunner::checkTable() {
    std::vector<std::string> out;
    BoardManager* bm = BoardManager::instance;
    Dealer* d = Dealer::instance;
    Waste* w = Waste::instance;
    if (!bm || !d || !w) {
        out.push_back("the table is not complete");
        return out;
    }
    // Counts by address and so finds one value object held in two places, while kinds counts by
    // suit and rank. Both are needed: with two decks, two equal cards are legitimate as long as
    // they are separate objects.
    std::unordered_map<const CardValue*, int> seen;
    std::map<std::pair<int, int>, int> kinds;
    int total = 0;
    auto count = [&](const CardValueRef& v, std::string_view where) {
        if (!v) {
            out.push_back(std::string(where) + " holds an empty value");
            return;
        }
        ++total;
        // Reports at the second sighting and not again at a third.
        if (++seen[v.get()] == 2)
            out.push_back(cardToString(*v) + " is held twice (again in " + std::string(where) + ")");
        ++kinds[{v->suit, v->rank}];
    };

    for (int s = 1; s <= static_cast<int>(bm->Players.size()); ++s) {
        eng::GameObject* seat = bm->Players[static_cast<size_t>(s - 1)].get();
        if (!seat) {
            out.push_back(seatText(s) + " is gone");
            continue;
        }
        // Stays null when the seat has neither a User nor a Bot, which is reported below.
        const std::vector<eng::Ref<Card>>* cards = nullptr;
        bool declared = false, dropped = false;
        const Bot* bot = nullptr;
        if (User* u = seat->getComponent<User>()) {
            cards = &u->cardsObj;
            declared = u->declared;
            dropped = u->dropped();
        } else if (Bot* b = seat->getComponent<Bot>()) {
            cards = &b->cardsObj;
            declared = b->isDeclared();
            bot = b;
            // checkOwnership looks records up by place, so lists of different length would make
            // its messages misleading without this line.
            if (b->policy().cardsObj.size() != b->cardsObj.size())
                out.push_back(seatText(s) + " policy holds " + std::to_string(b->policy().cardsObj.size()) + " cards");
            for (const BotCardGroup* g : b->policy().groupedCards) {
                if (!g || g->isRemoved()) {
                    out.push_back(seatText(s) + " lists a removed group");
                } else if (g->group.empty()) {
                    out.push_back(seatText(s) + " lists an empty group");
                } else {
                    // Follows the link from group to card; checkOwnership follows it from card to
                    // group. Together they find a link kept on one side only.
                    for (const HandCard* c : g->group)
                        if (!c || c->botGroup != g)
                            out.push_back(seatText(s) + " group lists a card that does not name it");
                }
            }
        }
        if (!cards) {
            out.push_back(seatText(s) + " has no seat component");
            continue;
        }
        int held = 0;
        const std::string seatName = seatText(s);
        // The place advances past a destroyed card too, which keeps the later cards in step with
        // the policy's records.
        for (size_t place = 0; place < cards->size(); ++place) {
            Card* c = (*cards)[place].get();
            if (!c) {
                out.push_back(seatText(s) + " lists a destroyed card");
                continue;
            }
            ++held;
            count(c->cardValue, seatName);
            checkOwnership(c, place, s, bot, out);
        }
        // The winner may declare without a discard; a seat may drop after its draw.
        const bool may14 = (declared && bm->winner == s) || dropped;
        // The drop is read for the human alone, so a bot may show 14 cards only if it declared and
        // won.
        if (held != 13 && !(held == 14 && may14))
            out.push_back(seatText(s) + " holds " + std::to_string(held) + " cards");
    }
    if (d->deck)
        for (const auto& v : d->deck->cardValuesList) count(v, "the stock");
    for (const auto& v : w->wastePile) count(v, "the waste pile");
    // Before the cut the indicator holds no value and the stock holds them all.
    if (Card* j = d->joker.get(); j && j->cardValue) count(j->cardValue, "the joker indicator");

    for (const std::string& line : checkRound()) out.push_back(line);

    const int expected = 54 * d->deckCount;
    // A deck is 52 cards and 2 jokers, so two decks need 108 values. Empty values were not counted
    // and therefore show up here as well.
    if (total != expected) out.push_back(std::to_string(total) + " values on the table, not " + std::to_string(expected));
    // A kind with no card left has no entry in the map; the total above, or a surplus of another
    // kind, gives it away.
    for (const auto& [k, n] : kinds) {
        // Suit 0 holds the printed jokers, two to a deck; other cards come once per deck.
        const int want = k.first == 0 ? 2 * d->deckCount : d->deckCount;
        if (n != want)
            out.push_back(cardToString(CardValue(k.first, k.second)) + " appears " + std::to_string(n) + " times");
    }
    return out;
}

std::vector<std::string> RoundRunner::checkRound() {
    std::vector<std::string> out;
    BoardManager* bm = BoardManager::instance;
    Dealer* d = Dealer::instance;
    Waste* w = Waste::instance;
    // A missing board gives a null round as well, so the next test covers both.
    const rules::Round* r = bm ? bm->round.get() : nullptr;
    if (!r || !d || !w) {
        out.push_back("no round at the table");
        return out;
    }
    if (bm->refusedMoves > 0) out.push_back("the round refused " + std::to_string(bm->refusedMoves) + " of the table's moves");
    // Hands are compared sorted, because the player may arrange them freely; piles unsorted,
    // because their order decides the next draw. The list is taken by value, so sorting leaves the
    // caller's alone.
    auto text = [](std::vector<std::pair<int, int>> cards, bool sorted) {
        if (sorted) std::sort(cards.begin(), cards.end());
        std::string s;
        for (const auto& [suit, rank] : cards) s += (s.empty() ? "" : " ") + cardToString(CardValue(suit, rank));
        return s;
    };
    // Compares suit and rank alone; the joker marks are checked separately further down. Empty
    // values are passed over here and reported by checkTable.
    auto ofTable = [](const std::vector<CardValueRef>& list) {
        std::vector<std::pair<int, int>> out;
        for (const auto& v : list)
            if (v) out.emplace_back(v->suit, v->rank);
        return out;
    };
    auto ofRound = [](const std::vector<CardValue>& list) {
        std::vector<std::pair<int, int>> out;
        for (const CardValue& v : list) out.emplace_back(v.suit, v.rank);
        return out;
    };
    for (int s = 1; s <= static_cast<int>(bm->Players.size()) && s <= r->seats(); ++s) {
        const Seat* seat = bm->seatAt(s);
        if (!seat) continue;
        std::vector<CardValueRef> held;
        for (const auto& c : seat->handCards())
            if (c && c->cardValue) held.push_back(c->cardValue);
        const std::string shown = text(ofTable(held), true), kept = text(ofRound(r->hand(s)), true);
        if (shown != kept) out.push_back(seatText(s) + " shows " + shown + " but the round holds " + kept);
    }
    // After the cut every value the table shows is a joker as the round says.
    if (Card* j = d->joker.get(); j && j->cardValue) {
        int wrong = 0;
        // The comparison binds tighter than the test for null, so an empty value adds 0 and a
        // disagreement adds 1.
        auto check = [&](const CardValueRef& v) { wrong += v && v->isJoker() != r->isJoker(*v); };
        // A missing deck is replaced by an empty list, which lives as long as the loop.
        for (const CardValueRef& v : d->deck ? d->deck->cardValuesList : std::vector<CardValueRef>{}) check(v);
        for (const CardValueRef& v : w->wastePile) check(v);
        for (int s = 1; s <= static_cast<int>(bm->Players.size()); ++s)
            if (const Seat* seat = bm->seatAt(s))
                for (const auto& c : seat->handCards())
                    if (c) check(c->cardValue);
        if (wrong > 0) out.push_back(std::to_string(wrong) + " values are jokers where the round says otherwise");
    }
    // The piles, once no card is on its way between them (the round turns
    // the waste card at once, the table when its flight lands).
    if (d->deck && d->deck->hasCardValues() && !d->turningWasteCard()) {
        // Compared in order, so two swapped cards are reported even though the same cards are
        // there.
        const std::string shown = text(ofTable(d->deck->cardValuesList), false), kept = text(ofRound(r->stock()), false);
        if (shown != kept) out.push_back("the stock shows " + shown + " but the round's is " + kept);
        const std::string shownW = text(ofTable(w->wastePile), false), keptW = text(ofRound(r->waste()), false);
        if (shownW != keptW) out.push_back("the waste pile shows " + shownW + " but the round's is " + keptW);
    }
    return out;
}

// Works a hand's points out anew from its groups and loose cards, independently of what the seat
// shows. Melds are free only if the tally's requirement is met. Take a meld of 15 points, a group
// of 12 that is no meld, and 7 loose: the hand counts 19 when it is met and 34 when not, before
// the cap.
int RoundRunner::handWorth(const std::vector<std::vector<CardValueRef>>& groups,
                           const std::vector<CardValueRef>& loose) {
    meld::MeldTally tally;
    std::vector<bool> melded;
    for (const auto& g : groups) {
        // Sorted as a copy, because classify reads the cards in order and the caller's group has
        // to keep its own.
        meld::Cards sorted = g;
        meld::sortGroupOrder(sorted);
        const Enums::Meld m = meld::classify(sorted, meld::Variant::Bot).meld;
        tally.count(m);
        melded.push_back(meld::isMeld(m));
    }
    // Known only after every group has been counted, which is why the points need a second loop.
    // melded has one entry per group, at the same index.
    const bool required = tally.required();
    int points = 0;
    for (size_t i = 0; i < groups.size(); ++i)
        if (!(required && melded[i])) points += meld::CountPoints(groups[i]);
    points += meld::CountPoints(loose);
    // The cap applies to the whole hand, not to single groups.
    return meld::cappedPoints(points);
}

std::vector<std::string> RoundRunner::checkSettlement() {
    std::vector<std::string> out;
    BoardManager* bm = BoardManager::instance;
    if (!bm) return {"the table is not complete"};
    for (int s = 1; s <= static_cast<int>(bm->Players.size()); ++s) {
        eng::GameObject* seat = bm->Players[static_cast<size_t>(s - 1)].get();
        std::vector<std::vector<CardValueRef>> groups;
        std::vector<CardValueRef> loose;
        int shown = 0, dropped = 0;
        // An empty place at the table gives null here and in the next branch, and is passed over;
        // checkTable reports it.
        if (User* u = seat ? seat->getComponent<User>() : nullptr) {
            shown = u->points;
            dropped = u->dropPoints;
            for (const auto& g : u->groupedCards)
                if (g && !g->group.empty()) groups.push_back(g->values());
            // Cards in a group are already counted through groupedCards, so just those without a
            // parent group are loose.
            for (const auto& r : u->cardsObj)
                if (Card* c = r.get(); c && c->cardValue && !c->groupParent) loose.push_back(c->cardValue);
        } else if (Bot* b = seat ? seat->getComponent<Bot>() : nullptr) {
            shown = b->handPoints();
            // For a bot the policy's records are read, not the displayed cards.
            for (const auto& g : b->policy().groupedCards)
                if (g && !g->group.empty()) groups.push_back(g->values());
            for (const auto& r : b->policy().cardsObj)
                if (HandCard* c = r.get(); c && c->cardValue && !BotHelper::groupOf(c)) loose.push_back(c->cardValue);
        } else {
            continue;
        }
        // A seat that dropped owes the drop's points, whatever its cards.
        const int want = s == bm->winner ? 0 : dropped > 0 ? dropped : handWorth(groups, loose);
        // The winner owes 0, and a drop outweighs the cards: with dropPoints of 20 the seat has to
        // show 20 even if its hand would count 45.
        if (shown != want)
            out.push_back(seatText(s) + (s == bm->winner ? " (the winner)" : "") + " shows " + std::to_string(shown) +
                          " points for a hand worth " + std::to_string(want));
        if (ScoreBoard* sb = ScoreBoard::instance; sb && static_cast<int>(sb->chips.size()) >= s && s != bm->winner) {
            // A loser's chips are negative, so the sign is turned: at stake 10 a hand worth 25
            // needs chips of -250 and pays 250. The winner collects and is left out. Widening
            // first keeps the arithmetic clear of 32-bit overflow.
            const int64_t pay = -static_cast<int64_t>(sb->chips[static_cast<size_t>(s - 1)]);
            if (pay != static_cast<int64_t>(want) * bm->table.stake)
                out.push_back(seatText(s) + " pays " + std::to_string(pay) + " for a hand worth " + std::to_string(want));
        }
    }
    return out;
}

RoundRunner::Result RoundRunner::playRound(const Options& o) {
    Result res;
    // Loaded at once and not at the next frame, because the user's instance is wanted a few lines
    // below.
    eng::SceneManager::loadSceneNow("Game", rules::TableConfig{.seats = o.seats, .stake = o.stake});
    eng::Audio::clearHistory();

    AutoPlayer player(o.human);
    if (o.humanDropsAtTurn > 0) {
        // Both settings are made together: the player is told when to drop, and the seat is given
        // leave to do so.
        player.dropAtTurn = o.humanDropsAtTurn;
        if (User* u = User::instance) u->dropAllowed = true;
    }
    // 0 means no turn has been seen yet, so the first change of turn starts the count without
    // adding a finished turn.
    int lastTurn = 0, lastStarted = 0;
    const double roundStarted = eng::Time::time();
    double turnStarted = roundStarted;
    auto violate = [&](const std::vector<std::string>& v, const std::string& when) {
        for (const auto& line : v) res.violations.push_back(when + ": " + line);
    };

    // Frames in which nothing can change are left out (only the clocks
    // advance) unless something watches every frame; a frame after which
    // the human's policy acted always runs.
    const bool skipQuiet = !o.afterFrame;
    // Starts true so that the first pass runs a real frame.
    bool acted = true;
    for (;;) {
        // A quiet frame is tried only if the player did nothing and no callback watches; when it
        // cannot be skipped, a full frame runs instead. Either way the pass counts as one frame.
        if (acted || !skipQuiet || !eng::Engine::skipQuietFrame(kStep)) eng::Engine::frame(kStep);
        ++res.frames;
        if (o.afterFrame) o.afterFrame(eng::Time::time() - roundStarted);
        // Fetched again on each pass, since a frame may have destroyed the board.
        BoardManager* bm = BoardManager::instance;
        if (!bm) {
            res.violations.push_back("the table went away during the round");
            break;
        }
        // The table as the frame left it; the human's policy acts afterwards.
        const int turnNow = bm->currentTurn;
        // Once a seat has left the round one seat may play turn after turn:
        // then the turns the table begins count.
        const bool next = bm->anySeatLeft() ? bm->turnsStarted != lastStarted : turnNow != lastTurn;
        if (next) {
            if (lastTurn != 0) {
                ++res.turns;
                // After a declaration the hands are being shown and settled, so the check waits
                // for the end of the round.
                if (o.checkInvariants && !bm->isDecalred)
                    violate(checkTable(), "after turn " + std::to_string(res.turns));
            }
            lastTurn = turnNow;
            lastStarted = bm->turnsStarted;
            turnStarted = eng::Time::time();
        }
        // Acts after the check, so checkTable judges the state the frame left and not a move half
        // carried out.
        acted = player.step();
        // A declaration alone is not the end; the game loop has to run out too, so that the
        // settlement is complete. valid() is asked before done().
        if (bm->isDecalred && bm->gameLoop.valid() && bm->gameLoop.done()) {
            res.finished = true;
            break;
        }
        // Once declared, a round is allowed to finish even at the cap.
        if (!bm->isDecalred && res.turns >= o.turnCap) {
            res.capped = true;
            break;
        }
        // Measured in engine time from the last turn change, and it also catches a settlement that
        // hangs after a declaration.
        if (eng::Time::time() - turnStarted > o.maxTurnSeconds) {
            res.stuck = true;
            res.violations.push_back("the turn of seat " + std::to_string(bm->currentTurn) + " did not end");
            break;
        }
    }

    BoardManager* bm = BoardManager::instance;
    if (bm) {
        for (const auto& p : bm->Players) {
            eng::GameObject* g = p.get();
            int pts = 0;
            if (User* u = g ? g->getComponent<User>() : nullptr) {
                pts = u->points;
            } else if (Bot* b = g ? g->getComponent<Bot>() : nullptr) {
                pts = b->handPoints();
            }
            // A seat without a component adds 0, which keeps points[s - 1] belonging to seat s.
            res.points.push_back(pts);
        }
    }
    // A capped or stuck round has no settlement, so it leaves winner and chips unset and skips the
    // final checks.
    if (res.finished && bm) {
        res.winner = bm->winner;
        // Let the winner's last flight land before the final check.
        for (int i = 0; i < 30; ++i) eng::Engine::frame(kStep);
        if (o.checkInvariants) {
            violate(checkTable(), "at the end of the round");
            violate(checkSettlement(), "at the settlement");
        }
        if (ScoreBoard* sb = ScoreBoard::instance) {
            res.chips = sb->chips;
            // What the losers pay the winner receives, so -250, -100 and +350 sum to 0. The sum is
            // kept in 64 bits so that adding the entries cannot overflow.
            int64_t sum = 0;
            for (int32_t c : sb->chips) sum += c;
            if (sum != 0) res.violations.push_back("the chips of the round sum to " + std::to_string(sum));
            if (static_cast<int>(sb->chips.size()) != o.seats)
                res.violations.push_back("the settlement has " + std::to_string(sb->chips.size()) + " entries");
        } else {
            res.violations.push_back("no score board");
        }
    }
    return res;
}
