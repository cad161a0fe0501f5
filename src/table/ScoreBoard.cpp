/*
 * Settles a finished round, pays the person's share into the wallet and shows the result as one
 * row per seat. ShowScoreBoard drives it: calculateChips fills chips and settled_ first, then rows
 * copied from the template read their seats through BoardManager::instance and take over the
 * seats' hand objects. The title, sounds and events follow, and the panel is activated near the
 * end. resultNotSaved corrects a board that is already filled, and shares the resultSaved_ flag
 * with the delayed winner animation. buildInto creates all these objects in their hidden state.
 */
#include "table/ScoreBoard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "art/TableArt.h"
#include "core/AchievementInterface.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/Saturating.h"
#include "engine/Required.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "rules/TableConfig.h"
#include "rules/Variant.h"
#include "ui/SceneKit.h"
#include "ui/SoundManager.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/CardModel.h"
#include "table/Seat.h"

using eng::Color;
using eng::GameObject;
using eng::Ref;

namespace {

constexpr float kPanelW = 1220.f, kPanelH = 680.f;
constexpr float kRowW = 1180.f, kRowH = 110.f;
// Height of the content node in the panel and so of the first row; the rows after it hang below by
// rowPitch.
constexpr float kFirstRowY = 178.f;

// Column centres of a row (row-local x).
constexpr float kAvatarX = -535.f;
// buildInto places the column heads with these same values. That works because content sits at x 0
// in the panel, so a column moved here takes its head along.
constexpr float kNameX = -405.f;
constexpr float kCardsX = -10.f;
constexpr float kPointsX = 410.f;
constexpr float kChipsX = 520.f;

// The text of key in the player's language; the English text while no
// language has been chosen (a table started directly) or the key is missing.
std::string tr(const char* key, const std::string& english) {
    if (UserPrefs::Language().empty()) return english;
    const std::string s = LocalizationManager::Get(key);
    return s == LocalizationManager::kNoString ? english : s;
}

// "{0}" in text replaced by value.
std::string fill(std::string text, const std::string& value) {
    // Replaces the first placeholder; a translation without one comes back unchanged.
    if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// A label of the board: its text (through the string table) and the font
// and size of the player's language. An empty key leaves the text to code.
GameObject* label(GameObject* parent, const std::string& name, const char* key, const std::string& english,
                  eng::Vec2 size, eng::Vec3 pos, int fontSize, Color color) {
    GameObject* g = kit::label(parent, name, key ? tr(key, english) : english, size, pos, fontSize, color);
    // Attached just when a language is chosen, so callers that tune the LocalizedText have to test
    // for null.
    if (!UserPrefs::Language().empty()) LocalizedText::attach(g, key ? key : "");
    return g;
}

Seat* seatAt(int playerId) {
    BoardManager* bm = BoardManager::instance;
    return bm ? bm->seatAt(playerId) : nullptr;
}

// A person who never entered a name reads as "You".
std::string seatName(const Seat* seat) {
    // The empty name for a missing seat makes ShowScoreBoard fall back to the plain "Round Result"
    // title.
    if (!seat) return {};
    std::string name = seat->seatName();
    if (name.empty() && seat->playedByPerson()) return tr("game_you", "You");
    return name;
}

eng::Rgba rgba(Color c) {
    // The clamp keeps the cast within a byte and the 0.5 rounds to nearest: 0.5 becomes 127.5 +
    // 0.5 = 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

// ---------------------------------------------------------------- ScoreBoard

void ScoreBoard::awake() {
    // The first board to wake becomes the shared instance; a later one leaves it in place.
    if (!instance) instance = this;
    if (GameObject* g = scoreBoard.get()) g->setActive(false);
    if (GameObject* g = nextRound.get()) g->setActive(false);
    if (GameObject* g = userWinnerAnimation.get()) g->setActive(false);
}

void ScoreBoard::onDestroy() {
    // A board that did not become the instance must not clear another board's claim.
    if (instance == this) instance = nullptr;
}

// Works from bare point counts, where points[i] belongs to seat i + 1. Apart from the stake the
// table keeps its default settings.
std::vector<int32_t> ScoreBoard::settle(const std::vector<int>& points, int winner, int betPoints) {
    rules::TableConfig table;
    table.stake = betPoints;
    return rules::PointsVariant().settle(points, winner, table).chips;
}

// Works out the round twice: from the seats' own counts, then through the rules engine if the
// round was declared, whose result replaces the first when both agree on winner and seat count. It
// is to run once per round, since each call adds the person's share to the wallet again.
void ScoreBoard::calculateChips() {
    BoardManager* bm = BoardManager::instance;
    const int seats = bm ? static_cast<int>(bm->Players.size()) : 0;
    const int winner = bm ? bm->winner : 0;
    std::vector<int> pts;
    for (int s = 1; s <= seats; ++s) {
        Seat* seat = seatAt(s);
        // A missing seat still takes a place with 0 points, because the lists are indexed by seat
        // number minus one.
        pts.push_back(seat ? seat->settlePoints(s == winner) : 0);
    }
    const int stake = bm ? bm->table.stake : rules::TableConfig{}.stake;
    chips = settle(pts, winner, stake);
    // The round settles: every hand still in it grouped as it lies now (the
    // seats' own counts above are what their rows show, and the same).
    if (bm && bm->round && bm->round->declared()) {
        // The winner and the seats that left have no hand to group here. Each other seat's shown
        // groups go in as a group move, and this has to happen before round->settle() counts them.
        for (int s = 1; s <= seats; ++s) {
            const Seat* seat = seatAt(s);
            if (!seat || s == winner || seat->hasLeftRound()) continue;
            std::vector<std::vector<CardValue>> groups;
            for (const auto& g : seat->shownGroups()) {
                auto& out = groups.emplace_back();
                for (const Card* c : g) out.push_back(*c->cardValue);
            }
            bm->play(rules::Move::group(s, std::move(groups)));
        }
        const rules::RoundResult r = bm->round->settle();
        // On a different winner or seat count the result from the seats' own counts stands.
        if (r.winner == winner && r.points.size() == pts.size()) {
            pts = r.points;
            chips = r.chips;
        }
    }
    // Stored before the person's share is known; the seat and coins are filled in at the end, if a
    // person is found at the table.
    settled_ = RoundSettled{winner, 0, stake, pts, chips, 0};

    // Summed as unsigned because that wraps on overflow, where signed addition would be undefined.
    // Losers at -20, -35 and -10 give 2^32 - 65, and 0 minus that gives the winner 65.
    uint32_t sum = 0;
    for (int s = 1; s <= seats; ++s)
        if (s != winner) sum += static_cast<uint32_t>(chips[static_cast<size_t>(s - 1)]);
    const int32_t total = static_cast<int32_t>(0u - sum);
    eng::Log::info("Player " + std::to_string(winner) + " Gets " + std::to_string(total) + " Coins");

    // Set ahead of the early return below, so a table without a person is marked as settled too.
    if (bm) bm->settled = true;
    const Seat* person = bm ? bm->personSeat() : nullptr;
    const int at = person ? person->seatNumber() : 0;
    // Without a person at a valid seat the wallet is left alone.
    if (at < 1 || at > seats) return;
    // The winner is paid the negated sum of the others, the same figure as in the log line, and
    // not the winner's own entry in chips.
    const int32_t delta = at == winner ? total : chips[static_cast<size_t>(at - 1)];
    settled_.personSeat = at;
    // personCoins keeps what Wallet::add returns rather than delta itself.
    settled_.personCoins = Wallet::add(delta, person->hasLeftRound() ? Wallet::Reason::Drop : Wallet::Reason::Round);
}

// Settles before anything is drawn, since the rows and the roundSettled event read chips and
// settled_. Rows are added to content without clearing it, so a second call would settle again and
// stack a second set.
void ScoreBoard::ShowScoreBoard() {
    BoardManager* bm = BoardManager::instance;
    calculateChips();
    const int seats = bm ? static_cast<int>(bm->Players.size()) : 0;
    const Seat* person = bm ? bm->personSeat() : nullptr;
    const int humanSeat = person ? person->seatNumber() : 0;

    GameObject* box = content.get();
    if (box && scorePrefab) {
        for (int s = 1; s <= seats; ++s) {
            GameObject* row = GameObject::instantiate(*scorePrefab, box);
            ScoreItem* item = row->getComponent<ScoreItem>();
            if (item) {
                // setScore fills in what the seat knows; the chips come from the settlement and
                // are passed separately.
                item->setScore(s);
                item->showChips(chips[static_cast<size_t>(s - 1)]);
            }
            // Puts the person on top: with the person at seat 3 of 4 the rows read 3, 1, 2, 4.
            // resultNotSaved relies on this to find the row.
            if (s == humanSeat) row->setAsFirstSibling();
        }
        // The rows stack downwards in display order.
        int i = 0;
        for (const auto& ch : box->children()) {
            // Destroyed children can still be listed. They take no index, so the live rows lie at
            // 0, -rowPitch, -2 * rowPitch without gaps.
            if (ch->destroyed()) continue;
            ch->localPosition = {0, -rowPitch * static_cast<float>(i++), 0};
        }
    }

    // Title and Stake are looked up by the names buildInto gave them; a renamed label would
    // silently keep its initial text.
    if (GameObject* title = scoreBoard ? scoreBoard->findChild("Title") : nullptr) {
        const Seat* winner = seatAt(bm ? bm->winner : 0);
        const std::string name = seatName(winner);
        // A person without a name is "You", who "win", not "wins".
        const bool you = winner && winner->seatName().empty() && winner->playedByPerson();
        kit::setText(title, name.empty() ? tr("game_round_result", "Round Result")
                            : you        ? tr("game_you_win_round", "You win the round")
                                         : fill(tr("game_wins_round", "{0} wins the round"), name));
    }
    if (GameObject* stake = scoreBoard ? scoreBoard->findChild("Stake") : nullptr)
        kit::setText(stake, fill(tr("game_stake_per_point", "Stake {0} / point"), std::to_string(bm ? bm->table.stake : rules::TableConfig{}.stake)));

    // The test for 0 matters: with no person humanSeat is 0, and a winner of 0 would otherwise
    // count as a win.
    if (bm && humanSeat != 0 && bm->winner == humanSeat) {
        // Saturating, so a counter at its maximum stays there instead of overflowing.
        UserPrefs::GamesWon(eng::saturatingAdd(UserPrefs::GamesWon(), 1));
        startCoroutine(ShowWinnerAnimation());
    } else {
        // Also played when no person sits at the table.
        SoundManager::PlayEffect(Enums::Sound::GameLoose);
    }
    // Raised while the panel is still to be activated; shown follows once it is. A listener that
    // needs the visible board has to use shown.
    roundSettled.raise(settled_);

    // Drawn above the table; the table's popups stay above the board.
    go().setAsLastSibling();
    if (bm) {
        // Sibling order counts among children of one parent, so a popup placed elsewhere is left
        // alone. The last one moved, rateUsPopup, ends up on top.
        for (const Ref<GameObject>* p : {&bm->warningPopup, &bm->rateUsPopup})
            if (GameObject* g = p->get(); g && g->parent() == go().parent()) g->setAsLastSibling();
    }
    if (GameObject* g = scoreBoard.get()) g->setActive(true);
    if (GameObject* g = nextRound.get()) g->setActive(true);
    shown.raise();
}

// Has to come after ShowScoreBoard, which creates the row corrected here.
void ScoreBoard::resultNotSaved() {
    // Read by ShowWinnerAnimation after its wait, which then ends without showing the banner.
    resultSaved_ = false;
    BoardManager* bm = BoardManager::instance;
    const Seat* person = bm ? bm->personSeat() : nullptr;
    const int humanSeat = person ? person->seatNumber() : 0;
    // The person's row is the first one.
    if (GameObject* box = content.get(); box && humanSeat != 0)
        for (const auto& ch : box->children()) {
            // The first live child is the one wanted, and the break below ends the loop there, so
            // the other seats keep their amounts.
            if (ch->destroyed()) continue;
            if (ScoreItem* item = ch->getComponent<ScoreItem>())
                if (eng::Text* t = item->chips.get()) {
                    t->text = tr("game_chips_not_saved", "not saved");
                    t->color = kit::Palette::darkText();
                    // The words are longer than the number they replace, so the text may shrink to
                    // fit the column.
                    t->minFontSize = 12;
                }
            break;
        }
    if (eng::Text* t = notSavedText.get()) {
        t->text = tr("game_result_not_saved", "Progress could not be saved: the coins of this round were not kept");
        t->go().setActive(true);
    }
    // Covers the case where the wait is already over and the banner is showing; the flag covers
    // the earlier one.
    if (GameObject* g = userWinnerAnimation.get()) g->setActive(false);
    eng::Log::error("The round's result could not be saved; the score board says so");
}

eng::Co ScoreBoard::ShowWinnerAnimation() {
    // The board can be destroyed during the wait. This reference tells, and it has to be tested
    // before a member such as resultSaved_ is read.
    Ref<ScoreBoard> self(this);
    SoundManager::PlayEffect(Enums::Sound::GameWin);
    co_await eng::WaitForSeconds(2.0);
    if (!self || !resultSaved_) co_return;
    if (GameObject* g = userWinnerAnimation.get()) {
        g->setActive(true);
        if (auto* burst = g->getComponentInChildren<eng::ParticleBurst>()) burst->Play();
    }
}

// ---------------------------------------------------------------- ScoreItem

void ScoreItem::setScore(int playerId) {
    // Fills the row from the seat and moves the seat's hand object into it, so the cards leave
    // their place at the table. Without a seat the row stays as the template made it.
    Seat* seat = seatAt(playerId);
    if (!seat) return;
    if (eng::Image* pic = userPic.get()) pic->sprite = seat->seatPicture();
    if (eng::Text* t = userName.get()) t->text = seatName(seat);
    GameObject* hand = seat->revealHand();
    const bool won = BoardManager::instance && playerId == BoardManager::instance->winner;
    // A drop outranks the best possible count. The winner gets no such count, and a negative one
    // means there is nothing to show, which leaves the note hidden.
    if (seat->hasLeftRound())
        showNote(seat->leftMidRound() ? tr("game_middle_drop", "Middle drop") : tr("game_dropped", "Dropped"),
                 kit::Palette::red());
    else if (const int best = seat->bestPossiblePoints(); !won && best >= 0)
        showNote(fill(tr("game_best_possible", "best possible: {0}"), std::to_string(best)), kit::Palette::darkText());
    if (hand && cards) {
        readableGroupPoints(seat->groupPointLabels());
        hand->localScale = grpSize;
        // Position and rotation are cleared after the move, as values that suited the seat's place
        // would set the cards askew in the row. The layout is rebuilt last, with the new parent
        // and scale in effect.
        hand->setParent(cards.get(), false);
        hand->localPosition = {};
        hand->localRotation = {};
        if (auto* l = hand->getComponent<eng::HorizontalLayout>()) l->rebuild();
    }
    if (eng::Text* t = points.get()) t->text = std::to_string(seat->handPoints());
    showAnimation(BoardManager::instance && playerId == BoardManager::instance->winner);
}

void ScoreItem::readableGroupPoints(const std::vector<eng::Text*>& labels) const {
    constexpr float kShownSize = 19;  // pixels at the row's scale
    // The labels shrink with the hand, so the font grows by the inverse: at a scale of 0.5 it is
    // 19 / 0.5 = 38. The floor of 0.1 rules out a division by zero and caps the size at 190.
    const float scale = std::max(grpSize.y, 0.1f);
    for (eng::Text* t : labels) {
        if (!t) continue;
        t->color = kit::Palette::darkText();
        t->font = eng::FontFace::LatinBold;
        t->fontSize = static_cast<int>(std::lround(kShownSize / scale));
        t->go().size = {140, 36};
    }
}

void ScoreItem::showNote(const std::string& text, eng::Color color) {
    eng::Text* t = note.get();
    if (!t) return;
    t->text = text;
    t->color = color;
    // An empty text hides the note.
    t->go().setActive(!text.empty());
}

void ScoreItem::showAnimation(bool state) {
    // The winner's tag and its word are children of the ring, so this one switch shows or hides
    // all three.
    if (GameObject* g = outerRing.get()) g->setActive(state);
}

void ScoreItem::showChips(int32_t amount) {
    eng::Text* t = chips.get();
    if (!t) return;
    t->text = std::to_string(amount);
    // Gains are green, losses red and 0 dark. A gain carries no plus sign, so the colour is what
    // marks it.
    t->color = amount > 0 ? kit::Palette::green() : amount < 0 ? kit::Palette::red() : kit::Palette::darkText();
}

// ---------------------------------------------------------------- HistoryItem

void HistoryItem::Setup(const std::vector<Move>& moves) {
    // handCount has to be set before this call, as the heading is written from it once.
    if (eng::Text* t = handText.get()) t->text = fill(tr("game_hand_count", "Hand {0}"), std::to_string(handCount));
    for (const Move& m : moves) {
        // Seats count from 1 and pictures from 0, so seat 3 uses cards[2]. Moves with a seat
        // outside the row or without a card are skipped, and their pictures stay as they were.
        const int idx = m.playerID - 1;
        if (idx < 0 || idx >= static_cast<int>(cards.size()) || !m.cardValue) continue;
        eng::Image* img = cards[static_cast<size_t>(idx)].get();
        if (!img) continue;
        if (CardModel* cm = CardModel::instance) img->sprite = cm->getCardFace(m.cardValue->suit, m.cardValue->rank);
        // The half turn is applied on top of the current rotation, so a second Setup on the same
        // row would turn the picture back.
        if (m.playerID == 3)
            img->go().localRotation = img->go().localRotation * eng::Quat::axisAngle({0, 0, 1}, 180.f);
    }
}

// ---------------------------------------------------------------- scene data

std::shared_ptr<GameObject> ScoreBoard::makeRowTemplate() {
    // Children are added from back to front: background, ring, then the contents, so the ring's
    // tint lies under the text.
    auto root = GameObject::createTemplate("ScoreRow");
    root->size = {kRowW, kRowH};
    GameObject* r = root.get();
    auto* item = r->addComponent<ScoreItem>();

    kit::panel(r, "Background", {kRowW, kRowH}, {}, Color::rgba8(250, 247, 238, 245), Color::rgba8(0, 0, 0, 40), 14);

    // Ten units larger than the row both ways, which leaves a border of 5 showing on each side.
    GameObject* ring = kit::picture(
        r, "OuterRing",
        art::roundedPanel(static_cast<int>(kRowW) + 10, static_cast<int>(kRowH) + 10, {255, 214, 90, 70},
                          rgba(kit::Palette::gold()), 18),
        {kRowW + 10, kRowH + 10}, {}, Color::white(), false);
    // The tag holds its word in every language: a little taller than the
    // English needs, the script languages only slightly larger, and a longer
    // word drawn smaller to fit.
    kit::panel(ring, "WinnerTag", {136, 34}, {kAvatarX + 83, 42, 0}, kit::Palette::gold(), Color::rgba8(0, 0, 0, 60),
               12);
    // Centred at 42 and 34 high, the tag reaches 59, just over the row's upper edge at 55.
    GameObject* winner = label(ring, "WinnerText", "game_winner", "WINNER", {124, 34}, {kAvatarX + 83, 42, 0}, 18,
                               kit::Palette::darkText());
    kit::textOf(winner)->minFontSize = 12;
    if (auto* lt = winner->getComponent<LocalizedText>()) lt->scriptSizeBonus = 2;
    // With no language chosen there is no LocalizedText to pick a font, so it is set here.
    if (UserPrefs::Language().empty()) kit::textOf(winner)->font = eng::FontFace::LatinBold;
    // Copies start unmarked; setScore turns the ring on for the winner's row.
    ring->setActive(false);
    item->outerRing = ring;

    // The 88 wide disc lies behind the 80 wide avatar and shows as a rim of 4.
    kit::picture(r, "AvatarFrame", art::circle(92, {255, 255, 255, 255}), {88, 88}, {kAvatarX, 0, 0},
                 Color::rgba8(60, 70, 90), false);
    GameObject* pic = kit::picture(r, "Avatar", nullptr, {80, 80}, {kAvatarX, 0, 0}, Color::white(), false);
    item->userPic = pic->getComponent<eng::Image>();

    // Made with kit::label, not the local helper, because a player's name is not translated. The
    // minimum size lets a long name shrink.
    GameObject* name = kit::label(r, "Name", "", {150, 40}, {kNameX, -4, 0}, 24, kit::Palette::darkText());
    item->userName = name->getComponent<eng::Text>();
    item->userName->font = eng::FontFace::LatinBold;
    item->userName->minFontSize = 15;

    // Under the name: how the human's hand did (its best possible points, a drop).
    GameObject* note = label(r, "Note", nullptr, "", {170, 28}, {kNameX, -38, 0}, 17, kit::Palette::darkText());
    item->note = note->getComponent<eng::Text>();
    item->note->minFontSize = 12;
    if (auto* lt = note->getComponent<LocalizedText>()) lt->scriptSizeBonus = 4;
    note->setActive(false);

    // Centred at -10 and 660 wide, the hand's area ends at 320, clear of the points label that
    // starts at 360.
    GameObject* cards = kit::node(r, "Cards", {660, kRowH}, {kCardsX, 6, 0});
    item->cards = cards;

    GameObject* pts = kit::label(r, "Points", "", {100, 44}, {kPointsX, 0, 0}, 30, kit::Palette::darkText());
    item->points = pts->getComponent<eng::Text>();
    item->points->font = eng::FontFace::LatinBold;
    GameObject* chp = kit::label(r, "Chips", "", {130, 44}, {kChipsX, 0, 0}, 30, kit::Palette::darkText());
    item->chips = chp->getComponent<eng::Text>();
    item->chips->font = eng::FontFace::LatinBold;
    return root;
}

// The component sits on the holder, outside the panel it switches, so hiding the panel leaves the
// component's own object active. ShowScoreBoard reorders the holder among its siblings, not the
// panel.
ScoreBoard* ScoreBoard::buildInto(GameObject* canvas) {
    GameObject* holder = kit::node(canvas, "ScoreBoardManager", {eng::kDesignWidth, eng::kDesignHeight});
    GameObject* panelRoot = kit::node(holder, "ScoreBoard", {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(panelRoot, "Dim", Color::rgba8(0, 0, 0, 150));
    GameObject* panel = kit::panel(panelRoot, "Panel", {kPanelW, kPanelH}, {}, kit::Palette::panel());

    // The title and the stake are filled in with names and numbers when the board is shown.
    GameObject* title = label(panel, "Title", nullptr, tr("game_round_result", "Round Result"), {760, 56}, {0, 300, 0},
                              36, kit::Palette::gold());
    if (UserPrefs::Language().empty()) kit::textOf(title)->font = eng::FontFace::LatinBold;
    label(panel, "Stake", nullptr, "", {260, 40}, {460, 300, 0}, 22, kit::Palette::text());

    // The heads sit between the banner's lower edge and the first row (the
    // winner's ring and tag reach above it).
    const float headY = 252.f;
    // The heads span 239 to 265: above the first row's ring, which ends at 178 + 60 = 238, and
    // below the banner's edge at 306 - 30 = 276.
    struct Head {
        const char* text;
        const char* key;
        float x;
    };
    // The Player head covers two columns, so it is centred between avatar and name: (-535 - 405) /
    // 2 = -470.
    for (const Head& h : {Head{"Player", "game_head_player", (kAvatarX + kNameX) / 2},
                          Head{"Hand", "game_head_hand", kCardsX}, Head{"Points", "game_head_points", kPointsX},
                          Head{"Chips", "game_head_chips", kChipsX}}) {
        GameObject* head = label(panel, std::string("Head") + h.text, h.key, h.text, {160, 26}, {h.x, headY, 0}, 20,
                                 Color::rgba8(200, 210, 225));
        kit::textOf(head)->minFontSize = 14;
        if (auto* lt = head->getComponent<LocalizedText>()) lt->scriptSizeBonus = 4;
    }

    GameObject* content = kit::node(panel, "Content", {kRowW, kRowH}, {0, kFirstRowY, 0});

    // Shown only when the round's result could not be saved.
    GameObject* notSaved = label(panel, "NotSaved", nullptr, "", {1100, 26}, {0, -245, 0}, 20, Color::rgba8(255, 120, 110));
    notSaved->setActive(false);

    // The button's upper edge, -290 + 32 = -258, is where the not-saved line above it ends (-245 -
    // 13), so neither can grow without moving the other.
    eng::Button* next = kit::button(panel, "NextRound", tr("game_next_round", "Next Round"), {280, 64}, {0, -290, 0},
                                    kit::Palette::green(), 28);
    if (!UserPrefs::Language().empty()) LocalizedText::attach(next->gameObject(), "game_next_round");
    // The table is looked up at the click, so the handler holds no pointer that could go stale,
    // and a click without a table does nothing.
    next->onClick.addListener([] {
        if (BoardManager* bm = BoardManager::instance) bm->OnRestartClick();
    });

    // The human's victory: a gold banner with trophies over the title and a
    // burst of coins.
    // It stays above the column heads: its lower edge is over the heads'
    // upper one, and its text keeps one size in every language.
    GameObject* win = kit::node(panelRoot, "UserWinnerAnimation", {520, 64}, {0, 306, 0});
    // The banner belongs to panelRoot and is added after the panel, so it hides with the board and
    // is drawn over the title.
    kit::panel(win, "Banner", {520, 60}, {}, kit::Palette::gold(), Color::rgba8(255, 255, 255, 160), 22);
    GameObject* winText = label(win, "Text", "game_you_won", "YOU WON!", {380, 56}, {}, 40, kit::Palette::darkText());
    kit::textOf(winText)->minFontSize = 26;
    if (auto* lt = winText->getComponent<LocalizedText>()) lt->scriptSizeBonus = 0;
    if (UserPrefs::Language().empty()) kit::textOf(winText)->font = eng::FontFace::LatinBold;
    kit::picture(win, "TrophyLeft", art::trophyIcon(), {54, 54}, {-215, 0, 0}, Color::white(), false);
    kit::picture(win, "TrophyRight", art::trophyIcon(), {54, 54}, {215, 0, 0}, Color::white(), false);
    // ShowWinnerAnimation finds this burst by searching from the banner object, so it has to stay
    // on it or below it.
    auto* burst = win->addComponent<eng::ParticleBurst>();
    burst->sprite = art::coinIcon();
    burst->count = 30;

    auto* sb = holder->addComponent<ScoreBoard>();
    sb->scoreBoard = panelRoot;
    sb->scorePrefab = makeRowTemplate();
    sb->content = content;
    sb->nextRound = next->gameObject();
    sb->userWinnerAnimation = win;
    sb->notSavedText = kit::textOf(notSaved);
    // Created inside a scene build the component wakes later; hide now too.
    panelRoot->setActive(false);
    // nextRound needs no such line, being a child of the panel.
    win->setActive(false);
    return sb;
}

// notSavedText is not listed; resultNotSaved tests it for null before use.
void ScoreBoard::requiredReferences(eng::RequiredRefs& r) {
    r("scoreBoard", scoreBoard)("scorePrefab", scorePrefab)("content", content)("nextRound", nextRound);
    r("userWinnerAnimation", userWinnerAnimation)("roundSettled", roundSettled);
}

// These are set by makeRowTemplate; the methods that fill a row still test them for null before
// use.
void ScoreItem::requiredReferences(eng::RequiredRefs& r) {
    r("userPic", userPic)("userName", userName)("cards", cards)("points", points)("chips", chips);
    r("outerRing", outerRing)("note", note);
}
