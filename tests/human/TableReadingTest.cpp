// What the player reads at the table: the add-here buttons (sized to their
// caption with the real fonts, apart from each other and clear of the raised
// cards), the selection leaving the drawn card with one click, and the turn
// prompt through the string table.
#include <algorithm>

#include "bots/Bot.h"
#include "human/HandRow.h"
#include "lang/LocalizationManager.h"
#include "render/TextRenderer.h"
#include "shell/TurnPrompt.h"
#include "table/GameTableFixture.h"

using namespace tabletest;

namespace {

using Span = HandRow::Span;

struct PlaceCase {
    const char* what;
    std::vector<float> want, width;
    std::vector<Span> blocked;
    Span line;
    bool fits;
};

// The centres must keep the order, keep kGap apart, stay on the line and off
// every blocked span.
void expectSound(const PlaceCase& c, const std::vector<float>& x) {
    ASSERT_EQ(x.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < x.size(); ++i) {
        const float lo = x[i] - c.width[i] / 2, hi = x[i] + c.width[i] / 2;
        EXPECT_GE(lo, c.line.lo - 1e-3f) << c.what << " button " << i;
        EXPECT_LE(hi, c.line.hi + 1e-3f) << c.what << " button " << i;
        if (i > 0) {
            EXPECT_GE(lo, x[i - 1] + c.width[i - 1] / 2 + HandRow::kGap - 1e-3f) << c.what << " button " << i;
        }
        for (const Span& b : c.blocked) EXPECT_TRUE(hi <= b.lo || lo >= b.hi) << c.what << " button " << i << " on a raised card";
    }
}

// A label on g or the first one below it.
eng::Text* captionOf(eng::GameObject* g) {
    if (!g) return nullptr;
    if (auto* t = g->getComponent<eng::Text>()) return t;
    return g->getComponentInChildren<eng::Text>(true);
}

}  // namespace

TEST(HandRowPlacement, ButtonsKeepApartOffRaisedCardsAndOnTheLine) {
    const PlaceCase cases[] = {
        {"room for all: each over its group", {-200, 0, 200}, {100, 100, 100}, {}, {-600, 600}, true},
        {"one-card groups side by side: pushed apart", {0, 50, 100}, {100, 100, 100}, {}, {-600, 600}, true},
        {"near the right end: pulled back onto the line", {500, 560, 590}, {100, 100, 100}, {}, {-600, 600}, true},
        {"the drawn card on the right: the buttons stay left of it", {300, 400, 450}, {100, 100, 100},
         {{420, 510}}, {-600, 600}, true},
        {"a raised card in the middle: the buttons go either side", {-60, 0, 60}, {100, 100, 100}, {{-45, 45}},
         {-600, 600}, true},
        {"too many for the line", {0, 10, 20, 30}, {400, 400, 400, 400}, {}, {-600, 600}, false},
    };
    for (const PlaceCase& c : cases) {
        std::vector<float> x = HandRow::place(c.want, c.width, c.blocked, c.line);
        if (!c.fits) {
            EXPECT_TRUE(x.empty()) << c.what;
            continue;
        }
        expectSound(c, x);
    }
    // With room to spare each button sits right over its group.
    std::vector<float> x = HandRow::place({-200, 0, 200}, {100, 100, 100}, {}, {-600, 600});
    ASSERT_EQ(x.size(), 3u);
    EXPECT_FLOAT_EQ(x[0], -200);
    EXPECT_FLOAT_EQ(x[1], 0);
    EXPECT_FLOAT_EQ(x[2], 200);
}

class TableReadingTest : public GameTable {
protected:
    void start(int seats, const char* language = "") {
        if (*language) UserPrefs::Language(language);
        load(seats);
        ASSERT_TRUE(runToHumanTurn());
        ASSERT_TRUE(runUntil([] { return Dealer::instance->dealDone; }, 3));
    }
    void drawFromStock() {
        ASSERT_TRUE(press(user()->newCardButton));
        ASSERT_TRUE(runUntil([] { return !User::instance->cardInFlight(); }, 3));
        run(0.2);
    }
    // The visible add-here buttons, left to right, in the hand row's space.
    struct Shown {
        float lo, hi;
        eng::GameObject* button;
    };
    std::vector<Shown> buttons() const {
        std::vector<Shown> out;
        for (auto& r : user()->groupedCards) {
            CardGroup* g = r.get();
            eng::GameObject* b = g ? g->addHereButton.get() : nullptr;
            if (!b || !b->activeInHierarchy()) continue;
            const float x = g->go().localPosition.x + b->localPosition.x;
            out.push_back({x - b->size.x / 2, x + b->size.x / 2, b});
        }
        std::sort(out.begin(), out.end(), [](const Shown& a, const Shown& b) { return a.lo < b.lo; });
        return out;
    }
    // Where the drawn card lies in the hand row's space.
    Span drawnCard() const {
        Card* c = user()->drawnCard.get();
        EXPECT_NE(c, nullptr);
        if (!c) return {0, 0};
        const float x = c->go().parent()->localPosition.x + c->go().localPosition.x;
        return {x - c->go().size.x / 2, x + c->go().size.x / 2};
    }
    render::TextMeasurer measurer;  // the real fonts' widths
};

class AddHereButtons : public TableReadingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AddHereButtons, FitTheirCaptionAndNeverOverlapEachOtherOrTheDrawnCard) {
    start(2, GetParam());
    drawFromStock();
    const auto shown = buttons();
    ASSERT_GE(shown.size(), 2u) << "the drawn card is selected: every other group offers its button";
    const Span drawn = drawnCard();
    for (size_t i = 0; i < shown.size(); ++i) {
        eng::Text* caption = captionOf(shown[i].button);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text, LocalizationManager::Get("game_add_here"));
        EXPECT_GE(shown[i].button->size.x, eng::TextMetrics::width(*caption) + 2 * 12 - 0.5f)
            << "'" << caption->text << "' is wider than its button";
        if (i > 0) {
            EXPECT_GE(shown[i].lo, shown[i - 1].hi) << "buttons " << i - 1 << " and " << i << " overlap";
        }
        EXPECT_TRUE(shown[i].hi <= drawn.lo || shown[i].lo >= drawn.hi) << "button " << i << " lies on the drawn card";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, AddHereButtons, ::testing::Values("English", "Hindi", "Gujarati"));

TEST_F(TableReadingTest, AClickOnAnotherCardMovesTheSelectionOffTheDrawnCard) {
    start(2);
    drawFromStock();
    User* u = user();
    Card* drawn = u->drawnCard.get();
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(u->selectedCards.size(), 1u);
    ASSERT_EQ(u->selectedCards[0].get(), drawn);

    Card* other = u->cardsObj[0].get();
    ASSERT_NE(other, drawn);
    other->OnClick();
    frame();
    ASSERT_EQ(u->selectedCards.size(), 1u) << "one click picks the card to discard";
    EXPECT_EQ(u->selectedCards[0].get(), other);
    EXPECT_FLOAT_EQ(drawn->card_image->go().localPosition.y, 0) << "the drawn card is back in line";
    EXPECT_FLOAT_EQ(other->card_image->go().localPosition.y, Card::kSelectRaise);
    EXPECT_TRUE(visible(u->discardCardButton));

    // Once the drawn card is not the whole selection, a click adds as before.
    drawn->OnClick();
    EXPECT_EQ(u->selectedCards.size(), 2u);
    u->cardsObj[1]->OnClick();
    EXPECT_EQ(u->selectedCards.size(), 3u);
    u->removeAllSelectedCards();

    // Discarding it leaves the drawn card an ordinary card for the next turns.
    other->OnClick();
    ASSERT_TRUE(press(u->discardCardButton));
    run(1);
    EXPECT_FALSE(u->drawnCard);
}

TEST_F(TableReadingTest, ThePromptSaysWhatTheTableWaitsForInThePlayersLanguage) {
    start(2, "Hindi");
    frame();
    EXPECT_EQ(TurnPrompt::currentLine(), "आपकी बारी: एक पत्ता उठाएँ");
    eng::GameObject* plate = eng::GameObject::find("TurnPrompt");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(captionOf(plate)->font, eng::FontFace::Devanagari);
    drawFromStock();
    EXPECT_EQ(TurnPrompt::currentLine(), "एक पत्ता डिस्कार्ड करें");
    user()->cardsObj[0]->OnClick();
    ASSERT_TRUE(press(user()->discardCardButton));
    run(0.5);
    EXPECT_EQ(TurnPrompt::currentLine(), "") << "a bot's turn";
    frame();
    EXPECT_EQ(eng::GameObject::find("TurnPrompt"), nullptr) << "hidden";

    // A bot declares: who it was, and that the player must show the hand.
    Bot* bot = botAt(board(), 0);
    ASSERT_NE(bot, nullptr);
    board()->isDecalred = true;
    board()->winner = 1;
    EXPECT_EQ(TurnPrompt::currentLine(), bot->playerName + " ने डिक्लेयर किया! डिक्लेयर दबाकर पत्ते दिखाएँ");
    user()->declared = true;
    EXPECT_EQ(TurnPrompt::currentLine(), bot->playerName + " ने डिक्लेयर किया!");
    board()->winner = user()->playerID;
    EXPECT_EQ(TurnPrompt::currentLine(), "आपने डिक्लेयर किया!");
}

// The first turn starts with the last round of the deal; the prompt waits
// until the wild joker's indicator lies in its place beside the stock.
TEST_F(TableReadingTest, TheFirstPromptWaitsForTheEndOfTheDeal) {
    UserPrefs::Language("English");
    load(2);
    ASSERT_TRUE(runToHumanTurn());
    frame();
    Dealer* d = dealer();
    const auto fromRest = [d] { return (d->joker->go().position() - d->jokerTrans->position()).length(); };
    ASSERT_FALSE(d->dealDone);
    ASSERT_GT(fromRest(), 5.f) << "the indicator is on its way";
    EXPECT_EQ(TurnPrompt::currentLine(), "");
    EXPECT_EQ(eng::GameObject::find("TurnPrompt"), nullptr) << "hidden while the deal goes on";

    ASSERT_TRUE(runUntil([d] { return d->dealDone; }, 3));
    EXPECT_LT(fromRest(), 0.5f) << "the deal ends with the indicator in its place";
    frame();
    EXPECT_EQ(TurnPrompt::currentLine(), "Your turn: draw a card");
    eng::GameObject* plate = eng::GameObject::find("TurnPrompt");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(captionOf(plate)->text, "Your turn: draw a card");
}

TEST_F(TableReadingTest, ThePromptShownFollowsTheTurnAndALanguageChangeWithoutReadingTheSettingsEveryFrame) {
    start(2, "English");
    frame();
    eng::GameObject* plate = eng::GameObject::find("TurnPrompt");
    ASSERT_NE(plate, nullptr);
    eng::Text* caption = captionOf(plate);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "Your turn: draw a card");
    EXPECT_EQ(caption->font, eng::FontFace::Latin);
    const int latinSize = caption->fontSize;

    // Once the first turn's buttons are up, the table waits for the player:
    // its frames read nothing from the store.
    run(1);
    const uint64_t reads = eng::Prefs::reads();
    run(3);
    EXPECT_EQ(eng::Prefs::reads(), reads);
    EXPECT_EQ(caption->text, "Your turn: draw a card");

    // The language is changed (as the settings panel does it): the next
    // frame shows the prompt in it, in its script and size.
    UserPrefs::Language("Hindi");
    LocalizationManager::OnChangeFonts.raise();
    frame();
    EXPECT_EQ(caption->text, "आपकी बारी: एक पत्ता उठाएँ");
    EXPECT_EQ(caption->font, eng::FontFace::Devanagari);
    EXPECT_EQ(caption->fontSize, latinSize + TurnPrompt::kScriptSizeBonus);

    // And it follows the turn on.
    drawFromStock();
    EXPECT_EQ(caption->text, "एक पत्ता डिस्कार्ड करें");
    UserPrefs::Language("English");
    LocalizationManager::OnChangeFonts.raise();
    frame();
    EXPECT_EQ(caption->text, "Discard a card");
    EXPECT_EQ(caption->fontSize, latinSize);
}
