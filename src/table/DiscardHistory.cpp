/*
 * Shows the thrown cards of the round as a table with one row per hand and one column per seat.
 * The waste pile's list of throws is the only source: every refresh groups it again and rebuilds
 * the visible rows from a template, so the panel itself remembers just its first visible row.
 * Opening, scrolling and new throws all end in refresh, which also limits that row and sets the
 * page label and the scroll buttons. buildInto creates the closed panel and connects its buttons.
 */
#include "table/DiscardHistory.h"

#include <algorithm>
#include <string>

#include "core/UserPrefs.h"
#include "engine/Input.h"
#include "engine/Required.h"
#include "lang/LocalizationManager.h"
#include "lang/LocalizedText.h"
#include "table/BoardManager.h"
#include "table/ScoreBoard.h"
#include "table/Waste.h"
#include "ui/SceneKit.h"

using eng::Color;
using eng::GameObject;
using kit::Palette;

namespace {

constexpr float kPanelW = 860, kPanelH = 620;
constexpr float kRowW = 800, kRowH = 64;
constexpr eng::Vec2 kCardSize{44, 62};
constexpr float kHandTextX = -310;
constexpr float kHeadY = 212, kFirstRowY = 150;

// A label whose font and size follow the language; the text through key
// (or set by code for an empty key).
GameObject* label(GameObject* parent, const std::string& name, const char* key, const std::string& english,
                  eng::Vec2 size, eng::Vec3 pos, int fontSize, Color color, int scriptBonus = 4) {
    GameObject* g = kit::label(parent, name, *key ? LocalizationManager::GetOr(key, english) : english, size, pos,
                               fontSize, color);
    // With no language chosen the label keeps the text, font and size it was made with.
    if (!UserPrefs::Language().empty())
        if (LocalizedText* lt = LocalizedText::attach(g, key)) {
            lt->scriptSizeBonus = scriptBonus;
            lt->setFonts();
        }
    return g;
}

void clearChildren(GameObject* g) {
    if (!g) return;
    // A copy of the list is walked, so changes to the children during the loop do not disturb it.
    const auto kids = g->children();
    for (const auto& ch : kids) {
        // Destroyed objects can stay in the list until the frame ends, for example when two
        // refreshes fall into one frame.
        if (ch->destroyed()) continue;
        ch->setActive(false);  // out of the panel at once; the object goes at the end of the frame
        GameObject::destroy(ch.get());
    }
}

}  // namespace

// ------------------------------------------------------------------ grouping

std::vector<std::vector<Move>> DiscardHistory::hands(const std::vector<Move>& thrown) {
    std::vector<std::vector<Move>> out;
    for (const Move& m : thrown) {
        // A hand ends when a seat throws that already has a card in it. Throws by seats 1, 2, 4,
        // 1, 2 give the hands 1, 2, 4 and 1, 2, so a seat that sits out does not upset the
        // grouping.
        const bool again = !out.empty() && std::any_of(out.back().begin(), out.back().end(),
                                                       [&](const Move& o) { return o.playerID == m.playerID; });
        if (out.empty() || again) out.emplace_back();
        out.back().push_back(m);
    }
    return out;
}

int DiscardHistory::columnOf(int seat, int seats) {
    // Turns go N (the human), 1, 2, ..., N - 1.
    return seat == seats ? 0 : seat;
}

float DiscardHistory::columnX(int i, int count, float left, float right) {
    if (count <= 0) return (left + right) / 2;
    // The middle of the ith of count equal parts: from -100 to 300 with four columns each is 100
    // wide, and the centres are -50, 50, 150 and 250. A count of zero is caught above, before the
    // division.
    return left + (right - left) * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
}

// ------------------------------------------------------------------ panel

int DiscardHistory::seats() const {
    const BoardManager* bm = table.get();
    // The upper limit matches the number of card slots in a row template, so a row never needs
    // more slots than it has.
    return bm ? std::clamp(static_cast<int>(bm->Players.size()), 0, kMaxSeats) : 0;
}

int DiscardHistory::rowCount() const {
    const Waste* w = waste.get();
    return w ? static_cast<int>(hands(w->thrown).size()) : 0;
}

bool DiscardHistory::isOpen() const {
    const GameObject* p = panel.get();
    return p && p->activeSelf();
}

void DiscardHistory::Open() {
    GameObject* p = panel.get();
    if (!p) return;
    // The column heads: the seats' names, in seat order.
    if (GameObject* h = header.get()) {
        // The heads are made anew at each opening, so they follow the current names and number of
        // seats.
        clearChildren(h);
        const int n = seats();
        // A head is 8 units narrower than its column, and at most 170 wide: a span of 600 gives
        // 142 with four seats and 170 with two. The max avoids a division by zero when there are
        // no seats.
        const float width = std::min(170.f, (columnsRight - columnsLeft) / static_cast<float>(std::max(n, 1)) - 8);
        for (int s = 1; s <= n; ++s) {
            const BoardManager* bm = table.get();
            std::string name = bm ? bm->seatName(s) : std::string();
            if (name.empty()) name = LocalizationManager::GetOr("game_you", "You");
            GameObject* head = kit::label(h, "Seat" + std::to_string(s), name, {width, 30},
                                          {columnX(columnOf(s, n), n, columnsLeft, columnsRight), 0, 0}, 20,
                                          Color::rgba8(200, 210, 225));
            kit::textOf(head)->minFontSize = 13;
        }
    }
    p->setActive(true);
    go().setAsLastSibling();  // above the table; the exit question still opens above it
    eng::Input::claimBackKey(this, [this] { Close(); });
    // Opens at the newest hands, wherever the reader had scrolled to before.
    refresh(true);
}

void DiscardHistory::Close() {
    // Released before the panel is looked up, so the key is given back even if the panel no longer
    // exists.
    eng::Input::releaseBackKey(this);
    if (GameObject* p = panel.get()) p->setActive(false);
}

void DiscardHistory::onEnable() {
    // A closed panel can ignore throws, because Open reads the whole list again.
    if (Waste* w = waste.get()) w->cardThrown.subscribe(this, [this](const Move&) {
            if (isOpen()) onThrow();
        });
    // The result of the round is read on the score board, not behind it.
    if (ScoreBoard* sb = scoreBoard.get()) sb->shown.subscribe(this, [this] { Close(); });
}

void DiscardHistory::onDisable() { Close(); }

void DiscardHistory::requiredReferences(eng::RequiredRefs& r) {
    r("waste", waste)("table", table)("scoreBoard", scoreBoard)("panel", panel)("content", content)("header", header);
    r("emptyText", emptyText)("pageText", pageText)("upButton", upButton)("downButton", downButton);
    r("rowPrefab", rowPrefab);
}

// The 1 taken off allows for a row that this throw has just begun. With 6 visible rows from row 3
// the view ends at 9; when the count grows from 9 to 10, that still counts as the end and the view
// moves on.
void DiscardHistory::onThrow() {
    // A reader at the last rows keeps seeing the newest throw.
    const bool atEnd = first_ + visibleRows >= rowCount() - 1;
    refresh(atEnd);
}

void DiscardHistory::scroll(int rows) {
    // The sum may leave the valid range here; refresh brings it back.
    first_ += rows;
    refresh(false);
}

void DiscardHistory::refresh(bool toEnd) {
    const Waste* w = waste.get();
    const std::vector<std::vector<Move>> all = w ? hands(w->thrown) : std::vector<std::vector<Move>>{};
    const int total = static_cast<int>(all.size());
    // The highest first row that still fills the panel: 10 hands with 6 visible rows give 4, and 6
    // or fewer hands give 0. Limiting first_ to it also covers a list that has become shorter
    // since the last refresh.
    const int last = std::max(0, total - visibleRows);
    first_ = toEnd ? last : std::clamp(first_, 0, last);

    GameObject* box = content.get();
    clearChildren(box);
    const int n = seats();
    if (box && rowPrefab) {
        for (int i = first_; i < std::min(total, first_ + visibleRows); ++i) {
            GameObject* row = GameObject::instantiate(*rowPrefab, box);
            // Rows are placed by their distance from the first visible one, downwards, so the top
            // row is always at zero.
            row->localPosition = {0, -rowPitch * static_cast<float>(i - first_), 0};
            HistoryItem* item = row->getComponent<HistoryItem>();
            if (!item) continue;
            for (int s = 0; s < static_cast<int>(item->cards.size()); ++s) {
                eng::Image* img = item->cards[static_cast<size_t>(s)].get();
                if (!img) continue;
                img->go().setActive(s < n);
                // The column depends on the number of seats, so it is set for each new row: with
                // two seats, the slot of seat 2 goes to column 0 and that of seat 1 to column 1.
                img->go().localPosition.x = columnX(columnOf(s + 1, n), n, columnsLeft, columnsRight);
            }
            // Must follow the loop: the surplus slots are switched off through this list, and once
            // cut from it they can no longer be reached here.
            item->cards.resize(static_cast<size_t>(n));
            // Hands are numbered from 1 over the whole list, not from the first visible row.
            item->handCount = i + 1;
            item->Setup(all[static_cast<size_t>(i)]);
        }
    }
    if (eng::Text* t = emptyText.get()) t->go().setActive(total == 0);
    if (eng::Text* t = pageText.get()) {
        t->go().setActive(total > visibleRows);
        // With first_ at 4, 6 visible rows and 10 hands this reads "Hands 5-10 of 10"; the min
        // keeps the second number within the total.
        t->text = LocalizationManager::fill(LocalizationManager::GetOr("game_history_rows", "Hands {0}-{1} of {2}"),
                                            {std::to_string(first_ + 1),
                                             std::to_string(std::min(total, first_ + visibleRows)),
                                             std::to_string(total)});
    }
    // Each button shows only while there are rows to scroll to on its side.
    if (GameObject* b = upButton.get()) b->setActive(first_ > 0);
    if (GameObject* b = downButton.get()) b->setActive(first_ < last);
}

// ------------------------------------------------------------------ scene data

std::shared_ptr<GameObject> DiscardHistory::makeRowTemplate() {
    auto root = GameObject::createTemplate("HistoryRow");
    root->size = {kRowW, kRowH};
    GameObject* r = root.get();
    auto* item = r->addComponent<HistoryItem>();
    kit::panel(r, "Background", {kRowW, kRowH}, {}, Color::rgba8(255, 255, 255, 22), Color::rgba8(255, 255, 255, 30),
               10);
    GameObject* text = label(r, "HandText", "", "", {150, 36}, {kHandTextX, 0, 0}, 20, Palette::gold());
    item->handText = kit::textOf(text);
    // An empty slot until a card fills it; the slot's picture is white, so a
    // card face shows in its own colours.
    const eng::Sprite slot = kit::panelSprite(kCardSize, Color::rgba8(255, 255, 255, 70), 6);
    // Every row gets the full number of slots, all at the same spot; refresh later spreads them
    // over the columns and switches off those without a seat.
    for (int s = 0; s < kMaxSeats; ++s) {
        GameObject* pic = kit::picture(r, "Card" + std::to_string(s + 1), slot, kCardSize, {}, Color::white(), false);
        item->cards.emplace_back(pic->getComponent<eng::Image>());
    }
    return root;
}

DiscardHistory* DiscardHistory::buildInto(GameObject* canvas) {
    // The component sits on this outer object and only the inner layer is switched on and off.
    // Closing the panel therefore does not disable the component, which goes on hearing about
    // throws and the score board.
    GameObject* holder = kit::node(canvas, "DiscardHistory", {eng::kDesignWidth, eng::kDesignHeight});
    GameObject* layer = kit::node(holder, "HistoryPanel", {eng::kDesignWidth, eng::kDesignHeight});
    // Made before the panel box so that it lies beneath it; its button lets a click beside the
    // panel close it.
    GameObject* dim = kit::blocker(layer, "Dim", Color::rgba8(0, 0, 0, 140));
    auto* dimButton = dim->addComponent<eng::Button>();
    GameObject* box = kit::panel(layer, "Panel", {kPanelW, kPanelH}, {}, Color::rgba8(28, 40, 58, 252));
    label(box, "Title", "game_history_title", "Discarded cards", {600, 50}, {0, 272, 0}, 32, Palette::gold(), 8);
    eng::Button* close = kit::button(box, "CloseButton", "\u2715", {52, 52}, {kPanelW / 2 - 42, 272, 0},
                                     Palette::red(), 26);

    GameObject* head = kit::node(box, "Head", {kRowW, 34}, {0, kHeadY, 0});
    label(head, "HandHead", "game_head_hand", "Hand", {150, 30}, {kHandTextX, 0, 0}, 20, Color::rgba8(200, 210, 225));
    GameObject* seatsHead = kit::node(head, "Seats", {kRowW, 34});
    GameObject* content = kit::node(box, "Content", {kRowW, kRowH}, {0, kFirstRowY, 0});
    GameObject* empty = label(box, "Empty", "game_history_empty", "No card has been thrown yet", {600, 40},
                              {0, 40, 0}, 24, Palette::text());

    GameObject* page = label(box, "Pages", "", "", {360, 34}, {-160, -272, 0}, 20, Color::rgba8(200, 210, 225));
    eng::Button* up = kit::button(box, "UpButton", "\u25B2", {64, 48}, {250, -272, 0}, Palette::blue(), 24);
    eng::Button* down = kit::button(box, "DownButton", "\u25BC", {64, 48}, {330, -272, 0}, Palette::blue(), 24);

    auto* h = holder->addComponent<DiscardHistory>();
    h->panel = layer;
    h->content = content;
    h->header = seatsHead;
    h->emptyText = kit::textOf(empty);
    h->pageText = kit::textOf(page);
    h->upButton = &up->go();
    h->downButton = &down->go();
    h->rowPrefab = makeRowTemplate();

    close->onClick.addListener(h, &DiscardHistory::Close);
    dimButton->onClick.addListener(h, &DiscardHistory::Close);
    up->onClick.addListener(h, std::function<void(DiscardHistory*)>([](DiscardHistory* self) { self->scroll(-1); }));
    down->onClick.addListener(h, std::function<void(DiscardHistory*)>([](DiscardHistory* self) { self->scroll(1); }));
    // Hidden only once everything is connected; it stays closed until Open is called.
    layer->setActive(false);
    return h;
}
