/*
 * Builds the player's aids around the card table: pile highlights, a hint plate, a row of tool
 * buttons, the discard history and the drop question. buildTableComforts() creates the widgets
 * first, then hands them to two components on the button row, HandHint and TableTools, together
 * with the seat and waste pile it was given. Clicks are wired last, once every receiver exists. A
 * drop takes two steps, as its button only reaches TableTools and the question's own buttons
 * confirm or cancel.
 */
#include "scenes/GameComforts.h"

#include <cassert>
#include <string>

#include "art/TableArt.h"
#include "human/HandHint.h"
#include "human/TableTools.h"
#include "human/User.h"
#include "lang/LocalizedText.h"
#include "scenes/GameScene.h"
#include "table/BoardManager.h"
#include "table/DiscardHistory.h"
#include "table/Waste.h"
#include "ui/SceneKit.h"

namespace scenes {

using eng::Color;
using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using kit::Palette;

namespace {

// Four buttons at full width and three gaps take 4 x 170 + 3 x 10 = 710 units, which the row's
// width has to hold if these grow.
constexpr float kToolMinWidth = 92, kToolMaxWidth = 170, kToolGap = 10;
// Right of the discard pile, clear of the right seat's picture and name.
constexpr Vec3 kHintPlatePos{322, 96, 0};
// Around its centre the plate spans x 191 to 453 and y 40 to 152. The labels inside take their
// width from here but have fixed heights, so a change of height means placing them again.
constexpr Vec2 kHintPlateSize{262, 112};

// A tool button as wide as its caption in the player's language.
eng::Button* toolButton(GameObject* row, const std::string& name, const std::string& caption, const char* key,
                        Color fill) {
    eng::Button* b = kit::button(row, name, caption, {kToolMinWidth, kToolHeight}, {}, fill, 22);
    // The size bonus is set before setFonts() runs, so that call already sees it.
    if (LocalizedText* lt = localizeLabel(&b->go(), key)) {
        lt->scriptSizeBonus = 4;
        lt->setFonts();
    }
    // fit() comes last because it works from the fields set here. The caption is already localized
    // by then, so the first width suits the player's language.
    auto* fit = b->go().addComponent<eng::FitToText>();
    fit->caption = kit::textOf(&b->go());
    fit->padding = 14;
    fit->minWidth = kToolMinWidth;
    fit->maxWidth = kToolMaxWidth;
    fit->redraw = [](Vec2 size) { return kit::panelSprite(size); };
    fit->fit();
    return b;
}

// The drop question: what the drop costs, Drop or Keep playing.
GameObject* dropQuestion(GameObject* canvas, TableTools* tools) {
    // The root covers the whole design area, so switching this one node on or off takes the
    // dimmer, the panel and both buttons with it.
    GameObject* root = kit::node(canvas, "DropQuestion", {eng::kDesignWidth, eng::kDesignHeight});
    kit::blocker(root, "Dim");
    GameObject* box = kit::panel(root, "Panel", {620, 310}, {}, Palette::panel());
    localizeLabel(kit::label(box, "Title", "Drop", {560, 50}, {0, 108, 0}, 34, Palette::gold()), "game_drop");
    GameObject* text = kit::label(box, "Question", "", {560, 120}, {0, 20, 0}, 26, Palette::text());
    kit::textOf(text)->wrap = true;
    localizeLabel(text, "");  // font and size follow the language; the text is set when it opens
    eng::Button* yes = kit::button(box, "DropYes", "Drop", {230, 62}, {-130, -100, 0}, Palette::red(), 26);
    eng::Button* no = kit::button(box, "DropNo", "Keep playing", {230, 62}, {130, -100, 0}, Palette::green(), 26);
    localizeLabel(&yes->go(), "game_drop");
    localizeLabel(&no->go(), "game_drop_cancel");
    yes->onClick.addListener(tools, &TableTools::ConfirmDrop);
    no->onClick.addListener(tools, &TableTools::CancelDrop);
    // TableTools needs both pointers: the root to show or hide the question, the text to fill in
    // what the drop costs.
    tools->dropQuestion = root;
    tools->dropQuestionText = kit::textOf(text);
    root->setActive(false);
    return root;
}

}  // namespace

DiscardHistory* buildTableComforts(GameObject* canvas, const ComfortParts& parts) {
    // A debug build stops at the assert. With asserts compiled out, the check below returns
    // nullptr before any node is created, so the caller has to expect a null panel.
    assert(canvas && parts.seat && parts.waste && parts.table);
    if (!canvas || !parts.seat || !parts.waste || !parts.table) return nullptr;

    // The piles' highlights, over the piles' own buttons.
    const Vec2 markSize{124, 160};
    GameObject* stockMark = kit::picture(canvas, "StockHint", art::hintFrame(), markSize, parts.stockPos,
                                         Color::white(), false);
    GameObject* wasteMark = kit::picture(canvas, "WasteHint", art::hintFrame(), markSize, parts.wastePos,
                                         Color::white(), false);
    // Both marks start hidden, and HandHint receives them further down.
    stockMark->setActive(false);
    wasteMark->setActive(false);

    // The hint's line, on the felt right of the discard pile.
    GameObject* plate = kit::panel(canvas, "HintPlate", kHintPlateSize, kHintPlatePos, Palette::panel(),
                                   Color::rgba8(240, 190, 60, 160), 16);
    // The hint text covers y -25 to 49 of the plate and the smaller line below it -52 to -28,
    // which leaves 3 units between them and keeps both inside the plate's half height of 56.
    GameObject* text = kit::label(plate, "Text", "", {kHintPlateSize.x - 18, 74}, {0, 12, 0}, 19, Palette::gold());
    kit::textOf(text)->wrap = true;
    GameObject* more = kit::label(plate, "More", "", {kHintPlateSize.x - 18, 24}, {0, -40, 0}, 15,
                                  Color::rgba8(200, 210, 225));
    kit::textOf(more)->minFontSize = 11;
    plate->setActive(false);

    // The row of tool buttons, right-aligned: the buttons that come and go
    // with the turn sit on the left, so the others never move.
    GameObject* row = kit::node(canvas, "TableTools", {2 * kToolRowRight - 100, kToolHeight},
                                {kToolRowRight - (2 * kToolRowRight - 100) / 2, kToolRowY, 0});
    // The row's centre works out at x = 50 and its right edge at kToolRowRight: for an edge at 600
    // the width is 1100, from -500 to 600. Captions that grow therefore push the buttons to the
    // left.
    auto* layout = row->addComponent<eng::HorizontalLayout>();
    layout->align = eng::HorizontalLayout::Align::Right;
    layout->spacing = kToolGap;
    // Creation order is the order in the row, so Drop, which comes and goes, has to be made first
    // and History last.
    eng::Button* drop = toolButton(row, "DropButton", "Drop", "game_drop", Palette::red());
    eng::Button* hintButton = toolButton(row, "HintButton", "Hint", "game_hint", Palette::gold());
    if (eng::Text* t = kit::textOf(&hintButton->go())) t->color = Palette::darkText();
    eng::Button* sort = toolButton(row, "SortButton", "Sort", "game_sort", Palette::blue());
    eng::Button* history = toolButton(row, "HistoryButton", "History", "game_history", Palette::blue());

    // Both components sit on the row and not on a button, because the row stays active while
    // buttons are switched off.
    auto* hint = row->addComponent<HandHint>();
    hint->seat = parts.seat;
    hint->waste = parts.waste;
    hint->plate = plate;
    hint->label = kit::textOf(text);
    hint->moreLabel = kit::textOf(more);
    hint->stockMark = stockMark;
    hint->wasteMark = wasteMark;
    hint->throwBadge = art::throwBadge();

    auto* tools = row->addComponent<TableTools>();
    tools->seat = parts.seat;
    tools->hint = hint;
    tools->hintButton = &hintButton->go();
    tools->sortButton = &sort->go();
    tools->historyButton = &history->go();
    tools->dropButton = &drop->go();

    // The panel gets its waste pile and table before the History button is wired to open it.
    DiscardHistory* panel = DiscardHistory::buildInto(canvas);
    panel->waste = parts.waste;
    panel->table = parts.table;

    hintButton->onClick.addListener(hint, &HandHint::OnHint);
    sort->onClick.addListener(parts.seat, &User::SortHand);
    drop->onClick.addListener(tools, &TableTools::OnDropClick);
    history->onClick.addListener(panel, &DiscardHistory::Open);
    // Has to follow the creation of the tools component, since it stores the question's nodes
    // there; the returned root is therefore not needed.
    dropQuestion(canvas, tools);
    // Hidden until the seat can use them (TableTools shows them).
    for (eng::Button* b : {drop, hintButton, sort}) b->go().setActive(false);
    // History is not among the buttons just hidden, so it can be used from the start.
    return panel;
}

}  // namespace scenes
