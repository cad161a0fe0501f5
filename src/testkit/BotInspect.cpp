/*
 * Sets up a small table with a single bot, lays given cards into its hand and reports as JSON how
 * the bot groups them or where it would draw from. BotTable builds the managers and drives the bot
 * and its policy together. The two inspect functions share one path: parse the arguments, open an
 * InspectorScope, seed the random numbers, build the table, arrange the hand, print the answer.
 * The scope has to come before the table, because it resets the engine.
 */
#include "testkit/BotInspect.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>

#include "bots/Bot.h"
#include "bots/BotCardGroup.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Random.h"
#include "motion/MoveObject.h"
#include "rules/CardText.h"
#include "rules/TableConfig.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/Stock.h"
#include "table/Waste.h"

using eng::GameObject;

namespace {

using OJson = nlohmann::ordered_json;

OJson cardList(const std::vector<HandCard*>& cards) {
    OJson a = OJson::array();
    for (HandCard* c : cards)
        if (c && c->cardValue) a.push_back(cardToString(*c->cardValue));
    return a;
}

}  // namespace

BotTable::BotTable(int stake) {
    eng::LifecycleBatch batch;
    GameObject* managers = GameObject::create("GameManager");
    auto* board = managers->addComponent<BoardManager>();
    // The configuration says two seats, but only seat 1, the bot's, gets an object; no human seat
    // is built.
    board->table = rules::TableConfig{.seats = 2, .stake = stake};
    auto* dealer = managers->addComponent<Dealer>();
    auto* stock = managers->addComponent<Stock>();
    auto* waste = managers->addComponent<Waste>();
    GameObject::create("MoveObject")->addComponent<MoveObject>();

    GameObject* canvas = GameObject::create("Canvas");
    canvas->size = {1280, 720};
    GameObject* deckNode = GameObject::create("Deck", canvas);
    GameObject* stockPic = GameObject::create("Stock", canvas);
    stockPic->localPosition = {-110, 80, 0};
    GameObject* pile = GameObject::create("WastePile", canvas);
    pile->localPosition = {110, 80, 0};
    GameObject* spawn = GameObject::create("SpawnTop", canvas);
    spawn->localPosition = {0, 262, 0};

    dealer->cardPrefab = scenes::makeCardTemplate();
    dealer->deckTransform = deckNode;
    dealer->deck = std::make_unique<Deck>(1);
    // Emptied after construction, so the stock holds nothing until setStock() fills it.
    dealer->deck->cardValuesList.clear();
    stock->stock = stockPic;
    waste->wastePileTransform = pile;
    board->declarePrefab = scenes::makeDeclareBadgeTemplate();

    auto seatTemplate = scenes::makeBotSeatTemplate();
    GameObject* seat = GameObject::instantiate(*seatTemplate, spawn);
    Bot* b = seat->getComponent<Bot>();
    b->playerID = 1;
    b->updatePlayer("Bot", 4);
    board->Players = {seat->ref()};
}

Bot* BotTable::bot() const {
    BoardManager* bm = BoardManager::instance;
    return bm ? dynamic_cast<Bot*>(bm->seatAt(1)) : nullptr;
}

BoardManager* BotTable::board() const { return BoardManager::instance; }

// The result runs parallel to the input, one entry per card, so callers can pick records by
// position.
std::vector<HandCard*> BotTable::give(const std::vector<CardValueRef>& cards) {
    std::vector<HandCard*> out;
    Bot* b = bot();
    for (const auto& v : cards) {
        // The card object and the policy's record share the value.
        const size_t before = b->cardsObj.size();
        b->addCard(v);
        // The hand's growth shows whether the bot took the card. If it did not, the policy gets no
        // record either and the entry is nullptr, which keeps the two sides equal.
        out.push_back(b->cardsObj.size() > before ? b->policy().addCard(v) : nullptr);
    }
    return out;
}

// Brings the bot to the state it would have after the deal. The order matters: cards first, then
// whose turn it is, then the dealt and joker notices, and last the required cards and points, so
// that these take the joker into account.
void BotTable::arrange(const std::vector<CardValueRef>& cards, std::optional<int> jokerRank) {
    Bot* b = bot();
    give(cards);
    // A hand of 14 is the bot's own turn between its draw and its discard.
    const bool drawn = cards.size() >= 14;
    board()->currentTurn = drawn ? b->playerID : 0;
    // Bot and policy each keep this flag, so both are set together. With 13 cards it is false and
    // no seat has the turn; with 14 it is true and the turn is the bot's.
    b->canDiscardCard = b->policy().canDiscardCard = drawn;
    b->OnCardDealt();
    if (jokerRank) b->OnJokerSelected(makeCard(1, *jokerRank));
    b->policy().UpdateRequiredCards();
    b->CalculatePoints();
}

// Adds a card the way a draw does, as an object for the bot and as a record for the policy, both
// holding the same value. The hand is laid out only after both know the card. Returns the policy's
// record.
HandCard* BotTable::arrive(CardValueRef cv) {
    Dealer* d = Dealer::instance;
    Bot* b = bot();
    GameObject* g = GameObject::instantiate(*d->cardPrefab, Waste::instance->wastePileTransform.get());
    Card* c = g->getComponent<Card>();
    c->cardValue = cv;
    b->addCard(c);
    HandCard* rec = b->policy().arrive(std::move(cv));
    b->ShowCards();
    return rec;
}

BotCardGroup* BotTable::group(const std::vector<HandCard*>& cards) { return bot()->policy().createGroup(cards); }

// Leaves the pile with just this card, or empty for nullptr. It is cleared through the plain
// drawCard(), which removes the card objects along with the values and plays no move on the round.
void BotTable::setWaste(CardValueRef cv) {
    Waste* w = Waste::instance;
    while (!w->wastePile.empty()) w->drawCard();
    if (cv) w->addCard(std::move(cv));
}

void BotTable::setStock(const std::vector<CardValueRef>& cards) {
    Dealer::instance->deck->cardValuesList = cards;
    // Set by hand, since assigning the list directly passes by the code in Stock that hides the
    // picture.
    if (GameObject* s = Stock::instance->stock.get()) s->setActive(!cards.empty());
}

OJson BotTable::describeGroup(const BotCardGroup& g) {
    OJson j;
    j["cards"] = cardList(g.displayCards());
    j["meld"] = meldName(g.meld);
    OJson miss = OJson::array();
    for (const auto& m : g.missingCards) miss.push_back(cardToString(*m));
    j["missingCards"] = miss;
    j["requiredJoker"] = g.requiredJoker;
    j["canBeSeq"] = g.canBeSeq;
    j["canBeSet"] = g.canBeSet;
    std::vector<HandCard*> offered;
    // Turned into plain pointers for cardList(), which leaves out the ones that are gone.
    for (const auto& r : g.discardCard) offered.push_back(r.get());
    j["discardCard"] = cardList(offered);
    return j;
}

// Not a pure query: it clears the bot's selected cards and may reorder its discard candidates. The
// groups are therefore described before the discard is asked for, and printed after it.
OJson BotTable::describe() {
    StandardPolicy* b = &bot()->policy();
    OJson j;
    j["points"] = b->points;
    j["pureSeq"] = b->pureSeq;
    j["seconSeq"] = b->seconSeq;
    // An ordered_json keeps keys in the order of first insertion, so the later assignment changes
    // the value without moving the key. It stays null if the bot offers no card.
    j["discard"] = nullptr;  // filled below, kept in this place
    OJson groups = OJson::array();
    for (const auto& g : b->groupedCards)
        if (g) groups.push_back(describeGroup(*g));
    // What the discard step would choose with nothing selected (asked last:
    // the choice sorts the candidate list).
    b->clearSelectedCards();
    HandCard* d = b->GetDiscadableCard();
    if (d && d->cardValue) j["discard"] = cardToString(*d->cardValue);
    j["groups"] = groups;
    return j;
}

// ---------------------------------------------------------------- the inspector

namespace {

// What the command line gave, with the defaults for what it left out. As the seed defaults to 0,
// runs without --seed repeat each other too.
struct InspectArgs {
    std::optional<int> joker;
    int stake = 10;
    uint64_t seed = 0;
    CardValueRef waste;
    std::vector<CardValueRef> cards;
};

// A value of decimal digits only, at most maxDigits of them (so it fits the
// number it is read into).
bool wholeNumber(const std::optional<std::string>& v, size_t maxDigits) {
    // The digit limits stand in for an overflow check: 9 digits reach at most 999999999, which
    // fits an int, and 19 digits stay below the uint64_t maximum of about 1.8e19. Signs and spaces
    // fail, so "-5" is refused.
    return v && !v->empty() && v->size() <= maxDigits &&
           std::all_of(v->begin(), v->end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads options and cards in any order; a repeated option keeps its last value. The first problem
// writes one line to err and returns false, leaving the arguments partly filled. Without
// wantWaste, "--waste" is no option and is refused as not being a card.
bool parseArgs(const std::vector<std::string>& args, bool wantWaste, InspectArgs& a, std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        auto next = [&]() -> std::optional<std::string> {
            // Taking a value moves the loop's own index, so in "--joker 7 9C" the 7 is not read
            // again as a card. At the end of the list the empty result fails the option's own
            // check.
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (k == "--joker") {
            auto v = next();
            auto r = v ? parseRank(*v) : std::nullopt;
            if (!r) {
                err << "rummy-cards: --joker takes a rank (2-10, J, Q, K, A)\n";
                return false;
            }
            a.joker = *r;
        } else if (k == "--stake") {
            auto v = next();
            if (!wholeNumber(v, 9) || std::stoi(*v) < 1) {
                err << "rummy-cards: --stake takes a whole number of 1 or more\n";
                return false;
            }
            a.stake = std::stoi(*v);
        } else if (k == "--seed") {
            auto v = next();
            if (!wholeNumber(v, 19)) {
                err << "rummy-cards: --seed takes a whole number (0 or more)\n";
                return false;
            }
            a.seed = std::stoull(*v);
        } else if (wantWaste && k == "--waste") {
            auto v = next();
            auto c = v ? parseCard(*v) : std::nullopt;
            if (!c) {
                err << "rummy-cards: --waste takes a card, e.g. 7S\n";
                return false;
            }
            a.waste = *c;
        } else {
            auto c = parseCard(k);
            if (!c) {
                err << "rummy-cards: not a card: '" << k << "' (cards are written like 9C, 10H, AS, PJ, 7D*)\n";
                return false;
            }
            a.cards.push_back(*c);
        }
    }
    if (a.cards.empty()) {
        err << "rummy-cards: no cards given\n";
        return false;
    }
    if (a.cards.size() > 21) {
        err << "rummy-cards: at most 21 cards\n";
        return false;
    }
    if (wantWaste && !a.waste) {
        err << "rummy-cards: --waste CARD is required\n";
        return false;
    }
    // The waste card is checked together with the hand, since cards that are possible apart may be
    // impossible at one table.
    std::vector<CardValueRef> all = a.cards;
    if (a.waste) all.push_back(a.waste);
    if (std::string why = impossibleCards(all); !why.empty()) {
        err << "rummy-cards: impossible hand: " << why << "\n";
        return false;
    }
    return true;
}

// The inspector's table lives in a scene of its own with a preference store
// in a temporary folder, so the player's saved state is never opened.
class InspectorScope {
public:
    InspectorScope() {
        // mkdtemp() writes the final name over the X's, so it needs a writable string, which then
        // holds the real path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "rummy-cards-XXXXXX").string();
        if (mkdtemp(tmpl.data())) {
            // Set only on success; an empty dir_ tells the destructor that there is no store or
            // folder to clean up.
            dir_ = tmpl;
            eng::Paths::setDataDir(dir_);
            eng::Prefs::open(dir_ / "prefs.sqlite");
        }
        eng::Engine::reset();
    }
    ~InspectorScope() {
        // Runs in the reverse order of use: the table's objects go while the store is still open,
        // the store closes, and only then is its folder deleted.
        eng::Engine::reset();
        if (dir_.empty()) return;
        eng::Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program.
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would close the store and delete the folder a second time.
    InspectorScope(const InspectorScope&) = delete;
    InspectorScope& operator=(const InspectorScope&) = delete;

private:
    std::filesystem::path dir_;
};

// Names the bot's step for a row of its draw decision. Rows other than 5 and 7 all mean taking the
// waste card.
const char* rowAction(int row) {
    switch (row) {
        case 5: return "DrawFromWastePileAndThrow";
        case 7: return "OnDrawFromStockPile";
        default: return "OnDrawFromWastePile";
    }
}

}  // namespace

int inspectArrange(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    InspectArgs a;
    // Bad arguments end with 2 before any engine state is touched; a finished run returns 0.
    if (!parseArgs(args, false, a, err)) return 2;
    // Declared before the table, so it is destroyed after it.
    InspectorScope scope;
    eng::Random::seed(a.seed);  // the bot's random choices: the same for the same input
    BotTable t(a.stake);
    t.arrange(a.cards, a.joker);
    // An indent of -1 puts everything on one line, and the replace handler swaps invalid UTF-8 for
    // a substitute character where the default would throw.
    out << t.describe().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

int inspectDraw(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    InspectArgs a;
    // Asking for the waste card here guarantees that a.waste is set, which the dereferences below
    // rely on.
    if (!parseArgs(args, true, a, err)) return 2;
    InspectorScope scope;
    eng::Random::seed(a.seed);  // the bot's random choices: the same for the same input
    BotTable t(a.stake);
    t.arrange(a.cards, a.joker);
    // This card never lies on the table's pile, so Waste::onJokerSelected() can't mark it. With
    // "--joker 7 --waste 7S" it has to be marked here for the bot to judge it as a joker.
    if (a.joker && a.waste->rank == *a.joker) a.waste->setJoker(true);
    const int row = t.bot()->policy().drawChoiceRow(*a.waste);
    OJson j;
    j["row"] = row;
    j["action"] = rowAction(row);
    out << j.dump() << "\n";
    return 0;
}
