/*
 * Turns the solver's advice for the human's turn into a line of text, a pile highlight and a badge
 * on a card. OnHint asks adviseFor for the advice and hands it to show, which also stores a Key of
 * the turn's state. While that key still matches, another press goes to arrange instead; once it
 * differs, update clears the hint. What is on display is undone in clear, which show also runs
 * first, so an old hint does not linger under a new one.
 */
#include "human/HandHint.h"

#include <cmath>

#include "engine/Required.h"
#include "engine/Time.h"
#include "human/User.h"
#include "lang/LocalizationManager.h"
#include "rules/CardText.h"
#include "rules/HandAdvice.h"
#include "table/Card.h"
#include "table/Waste.h"

using eng::GameObject;

namespace {

// Gives the first match in cardsObj order, or null for an empty value or one not in the hand;
// callers then leave out the badge or the selection.
Card* cardWithValue(const User& u, const CardValueRef& v) {
    if (!v) return nullptr;
    for (const auto& r : u.cardsObj)
        if (Card* c = r.get(); c && c->cardValue == v) return c;
    return nullptr;
}

void setActive(const eng::Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get(); o && o->activeSelf() != on) o->setActive(on);
}

bool latin(eng::FontFace f) { return f == eng::FontFace::Latin || f == eng::FontFace::LatinBold; }

}  // namespace

// ------------------------------------------------------------------ advice

HandHint::Advice HandHint::adviseFor(const User& u, const CardValueRef& top) {
    Advice a;
    const meld::Cards hand = u.handValues();
    // Before the joker is cut no rank is wild, which the solver is given as 0.
    const int wild = u.jokerCut ? u.wildRank : 0;
    // The draw is looked at first, and a hand that is already declarable is answered with Declare
    // instead of a pile. With neither flag set the step stays None and show displays nothing.
    if (u.canDrawCard) {
        if (advice::solveAsHeld(hand, wild).declarable) {
            a.step = Step::Declare;
            return a;
        }
        const advice::DrawAdvice d = advice::adviseDraw(hand, top, wild);
        a.step = Step::Draw;
        a.fromWaste = d.fromWaste;
        a.waste = top;
        a.card = d.thenThrow;
        return a;
    }
    if (u.canDiscardCard) {
        const meld::HandSolution s = advice::solveAsHeld(hand, wild);
        a.step = s.declarable ? Step::Declare : Step::Throw;
        a.card = s.discard;
    }
    return a;
}

std::string HandHint::cardName(const CardValue& c) {
    if (c.suit == 0) return LocalizationManager::GetOr("game_joker", "Joker");
    // Indexed by suit: 1 clubs, 2 diamonds, 3 hearts, 4 spades; the empty entry 0 keeps the
    // numbers aligned, as jokers have returned above. A suit outside 1 to 4 prints a question
    // mark.
    static constexpr const char* kSigns[] = {"", "\u2663", "\u2666", "\u2665", "\u2660"};
    const std::string sign = c.suit >= 1 && c.suit <= 4 ? kSigns[c.suit] : "?";
    const std::string text = rankText(c.rank) + sign;
    // Diamonds and hearts in red, light enough to read on the dark plate.
    return c.suit == 2 || c.suit == 3 ? "<color=#ff8a80>" + text + "</color>" : text;
}

std::string HandHint::line(const Advice& a) {
    auto name = [](const CardValueRef& c) { return c ? cardName(*c) : std::string("?"); };
    switch (a.step) {
        case Step::Draw:
            if (a.fromWaste)
                return LocalizationManager::fill(
                    LocalizationManager::GetOr("game_hint_take_waste", "Take the {0} from the open pile, then throw the {1}"),
                    {name(a.waste), name(a.card)});
            // Without a waste card there is nothing to name, so the shorter line is used.
            if (a.waste)
                return LocalizationManager::fill(
                    LocalizationManager::GetOr("game_hint_draw_stock", "Draw from the closed pile: the {0} does not help"),
                    {name(a.waste)});
            return LocalizationManager::GetOr("game_hint_draw_stock_only", "Draw from the closed pile");
        case Step::Throw:
            return LocalizationManager::fill(LocalizationManager::GetOr("game_hint_throw", "Throw the {0}"), {name(a.card)});
        case Step::Declare:
            return LocalizationManager::GetOr("game_hint_declare", "Your hand is complete: arrange it and declare!");
        case Step::None: break;
    }
    return {};
}

// ------------------------------------------------------------------ button

bool HandHint::canHint() const {
    const User* u = seat.get();
    return u && u->jokerCut && u->onTurn() && !u->declared && !u->dropped() &&
           (u->canDrawCard || u->canDiscardCard) && !u->cardInFlight();
}

// The cards are counted, not compared, and neither groups nor selection enter the key, so sorting
// or selecting does not by itself end a hint.
HandHint::Key HandHint::keyNow() const {
    Key k;
    if (const User* u = seat.get()) {
        k.myTurn = u->onTurn();
        k.canDraw = u->canDrawCard;
        k.canDiscard = u->canDiscardCard;
        k.inFlight = u->cardInFlight();
        k.out = u->declared || u->dropped();
        k.cards = u->cardsObj.size();
    }
    return k;
}

void HandHint::OnHint() {
    if (!canHint()) return;
    if (shown_ && keyNow() == shownFor_) {
        arrange();
        return;
    }
    const Waste* w = waste.get();
    show(adviseFor(*seat.get(), w ? w->getCardValue() : nullptr));
}

void HandHint::arrange() {
    User* u = seat.get();
    if (!u || !u->canArrange()) return;
    // wildRank is used without the jokerCut test of adviseFor: OnHint gets here after canHint,
    // which requires the cut joker.
    const meld::HandSolution s = advice::solveAsHeld(u->handValues(), u->wildRank);
    if (!s.solved) return;
    u->arrangeInto(advice::handGroups(s));
    // The card to throw ready for the Discard button.
    if (advice_.step == Step::Throw)
        if (Card* c = cardWithValue(*u, advice_.card); c && !u->isSelected(c)) c->selectCard();
    // Taken afresh so that the arranging itself does not end the hint in the next update.
    shownFor_ = keyNow();
}

// ------------------------------------------------------------------ display

void HandHint::show(const Advice& a) {
    // clear also empties advice_, so the parameter must not refer to that member.
    clear();
    if (a.step == Step::None) return;
    advice_ = a;
    const eng::FontFace font = LocalizationManager::currentFont();
    // With the default sizes a non-Latin font gives 19 + 4 = 23 for the label and 15 + 4 = 19 for
    // the second line.
    const int bonus = latin(font) ? 0 : kScriptSizeBonus;
    if (eng::Text* t = label.get()) {
        t->text = line(a);
        t->font = font;
        t->fontSize = fontSize + bonus;
    }
    if (eng::Text* t = moreLabel.get()) {
        t->text = LocalizationManager::GetOr("game_hint_more", "Hint again: arrange the hand");
        t->font = font;
        t->fontSize = moreFontSize + bonus;
    }
    setActive(plate, true);
    setActive(stockMark, a.step == Step::Draw && !a.fromWaste);
    setActive(wasteMark, a.step == Step::Draw && a.fromWaste);
    // The badge sits on the card's picture, in the strip of it that its
    // neighbour leaves in view, and moves with it.
    const User* u = seat.get();
    Card* target = u && (a.step == Step::Throw || a.step == Step::Draw) ? cardWithValue(*u, a.card) : nullptr;
    if (GameObject* pic = target && target->card_image ? target->card_image->gameObject() : nullptr) {
        GameObject* badge = GameObject::create("ThrowBadge", pic);
        badge->size = {34, 34};
        badge->localPosition = {-26, -38, 0};
        auto* img = badge->addComponent<eng::Image>();
        img->sprite = throwBadge;
        img->raycastTarget = false;  // clicks and drags still reach the card
        badge_ = badge;
    }
    shown_ = true;
    shownFor_ = keyNow();
}

void HandHint::clear() {
    if (GameObject* b = badge_.get()) GameObject::destroy(b);
    badge_ = nullptr;
    setActive(plate, false);
    setActive(stockMark, false);
    setActive(wasteMark, false);
    shown_ = false;
    advice_ = {};
}

void HandHint::onDisable() { clear(); }

void HandHint::update() {
    if (shown_ && keyNow() != shownFor_) clear();
    if (!shown_) return;
    // The pile's highlight pulses, in real time (a paused table still shows it).
    const float a = 0.65f + 0.35f * std::sin(static_cast<float>(eng::Time::realtimeSinceStartup()) * 5.f);
    for (const eng::Ref<GameObject>* m : {&stockMark, &wasteMark})
        if (GameObject* g = m->get(); g && g->activeSelf())
            if (auto* img = g->getComponent<eng::Image>()) img->color.a = a;
}

void HandHint::requiredReferences(eng::RequiredRefs& r) {
    r("seat", seat)("plate", plate)("label", label)("moreLabel", moreLabel);
    r("stockMark", stockMark)("wasteMark", wasteMark)("waste", waste);
}
