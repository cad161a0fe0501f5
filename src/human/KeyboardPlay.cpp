/*
 * Lets the human play the table from the keyboard by driving the same buttons and drag handlers as
 * the pointer does. update turns key presses into moves of a focus over the hand's cards or the
 * two piles, button presses and a carry; lateUpdate then fits the mark over what is focused or
 * held. A carry is a real Draggable drag: pickUp begins it, carryTo picks a slot among the groups,
 * and putDown, cancelCarry or throwCarried ends it through OnEndDrag. Those three also clear held_
 * and release the back key that pickUp claimed.
 */
#include "human/KeyboardPlay.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Input.h"
#include "engine/Required.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "human/CardGroup.h"
#include "human/Draggable.h"
#include "human/TableTools.h"
#include "human/User.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/DiscardHistory.h"
#include "ui/KeyFocus.h"
#include "ui/OpenPanel.h"

using eng::GameObject;
using eng::Input;

namespace {

// Null for no card as well as for a drag of another kind, so callers that test the result need not
// test the card too.
Draggable* dragOf(Card* c) { return c ? dynamic_cast<Draggable*>(c->draggable()) : nullptr; }

// Presses the button on g as a click would; false when it cannot be pressed now.
bool pressOn(GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    auto* b = g->getComponent<eng::Button>();
    return b && b->press();
}

// Enter and Space press the button the keyboard's mark is on, when it shows.
bool down(int key) {
    if ((key == Input::KeyEnter || key == Input::KeySpace) && ui::KeyFocus::marking()) return false;
    return Input::GetKeyDown(key);
}

const eng::Color kFocusTint = eng::Color::rgba8(90, 210, 255);
const eng::Color kCarryTint = eng::Color::rgba8(255, 205, 70);

}  // namespace

eng::Sprite KeyboardPlay::markSprite() {
    // A rounded frame, 5 pixels wide, with a soft outer edge, a card's shape.
    static eng::Sprite s(std::make_shared<eng::Picture>(ui::KeyFocus::drawFrame(128, 168, 14, 5, "keyboard-focus")));
    return s;
}

KeyboardPlay* KeyboardPlay::buildInto(GameObject* canvas, const Parts& parts) {
    GameObject* m = GameObject::create("KeyboardFocus", canvas);
    m->size = {128, 168};
    auto* img = m->addComponent<eng::Image>();
    img->sprite = markSprite();
    img->color = kFocusTint;
    img->raycastTarget = false;
    if (GameObject* h = parts.handCards; h && h->parent() == canvas) m->setSiblingIndex(h->siblingIndex() + 1);
    m->setActive(false);

    auto* k = GameObject::create("KeyboardPlay", canvas)->addComponent<KeyboardPlay>();
    k->seat = parts.seat;
    k->tools = parts.tools;
    k->history = parts.history;
    k->stock = parts.stock;
    k->waste = parts.waste;
    k->mark = m;
    return k;
}

// Reads the object tree, so the order is the one on display. Cards lying directly in the hand, as
// a carried one does, are taken along with those in groups.
std::vector<Card*> KeyboardPlay::handOrder() const {
    std::vector<Card*> out;
    const User* u = seat.get();
    GameObject* hand = u ? u->handCard.get() : nullptr;
    if (!hand) return out;
    auto take = [&out](GameObject& g) {
        if (g.destroyed() || !g.activeSelf()) return;
        if (Card* c = g.getComponent<Card>()) out.push_back(c);
    };
    for (const auto& ch : hand->children()) {
        if (ch->destroyed() || !ch->activeSelf()) continue;
        if (ch->getComponent<CardGroup>())
            for (const auto& cc : ch->children()) take(*cc);
        else
            take(*ch);
    }
    return out;
}

// The position in this list is what slot_ counts; slot_ equal to its size stands for a new group
// after the last.
std::vector<CardGroup*> KeyboardPlay::groups() const {
    std::vector<CardGroup*> out;
    const User* u = seat.get();
    GameObject* hand = u ? u->handCard.get() : nullptr;
    if (!hand) return out;
    for (const auto& ch : hand->children())
        if (!ch->destroyed() && ch->activeSelf())
            if (CardGroup* g = ch->getComponent<CardGroup>()) out.push_back(g);
    return out;
}

bool KeyboardPlay::markShown() const {
    const User* u = seat.get();
    if (!used_ || !u || u->declared || u->dropped()) return false;
    if (held_) return true;
    if (zone_ == Zone::Piles) return static_cast<bool>(pile_ == 0 ? stock : waste);
    return static_cast<bool>(focus_);
}

void KeyboardPlay::moveFocus(int step) {
    if (held_) {
        carryTo(slot_ + step);
        return;
    }
    if (zone_ == Zone::Piles) {
        pile_ = std::clamp(pile_ + step, 0, 1);
        return;
    }
    const std::vector<Card*> cards = handOrder();
    if (cards.empty()) return;
    const int n = static_cast<int>(cards.size());
    // A focus no longer in the hand falls back to focusIndex_ and ignores the step: with index 12
    // and 10 cards left, it lands on 9. At either end the clamp holds it, so the focus does not
    // wrap.
    auto at = std::find(cards.begin(), cards.end(), focus_.get());
    // The first key only shows where the focus is.
    int i = at != cards.end() ? static_cast<int>(at - cards.begin()) + step : std::clamp(focusIndex_, 0, n - 1);
    i = std::clamp(i, 0, n - 1);
    focus_ = cards[static_cast<size_t>(i)];
    focusIndex_ = i;
}

void KeyboardPlay::pickUp(Card* c) {
    Draggable* d = dragOf(c);
    if (!d || !d->isActiveAndEnabled() || d->dragging()) return;
    const std::vector<CardGroup*> gs = groups();
    // The slot is found before OnBeginDrag, which moves the card out of its group; a loose card
    // keeps the slot past the last group.
    slot_ = static_cast<int>(gs.size());
    for (size_t i = 0; i < gs.size(); ++i)
        if (gs[i]->gameObject() == c->go().parent()) slot_ = static_cast<int>(i);
    eng::PointerEventData e;
    e.position = c->go().position().xy();
    d->OnBeginDrag(e);
    held_ = c;
    // Back ends the carry while a card is held; a path that lets go of the card must release this
    // claim.
    Input::claimBackKey(this, [this] { cancelCarry(); });
    placeCarried();
}

void KeyboardPlay::carryTo(int slot) {
    slot_ = std::clamp(slot, 0, static_cast<int>(groups().size()));
    placeCarried();
}

void KeyboardPlay::placeCarried() {
    Card* c = held_.get();
    if (!c) return;
    const std::vector<CardGroup*> gs = groups();
    eng::Vec3 at = c->go().position();
    if (slot_ < static_cast<int>(gs.size())) {
        at = gs[static_cast<size_t>(slot_)]->go().position();
    } else if (!gs.empty()) {
        // Past the last group: where a group of its own would start.
        const GameObject& last = gs.back()->go();
        const float half = last.size.x * std::fabs(last.lossyScale().x) / 2;
        const float card = c->go().size.x * std::fabs(c->go().lossyScale().x);
        // Measured from the last group's centre: with half = 100 and card = 100 the card's centre
        // stands 170 to the right, leaving 20 between the edges.
        at = last.position() + eng::Vec3{half + card * 0.7f, 0, 0};
    }
    c->go().setPosition({at.x, at.y + kCarryLift, c->go().position().z});
}

void KeyboardPlay::putDown() {
    Card* c = held_.get();
    Draggable* d = dragOf(c);
    held_ = nullptr;
    Input::releaseBackKey(this);
    if (!d) return;
    const std::vector<CardGroup*> gs = groups();
    GameObject* home = d->parentToReturnTo.get();
    GameObject* target = slot_ < static_cast<int>(gs.size()) ? gs[static_cast<size_t>(slot_)]->gameObject() : nullptr;
    eng::PointerEventData e;
    e.position = c->go().position().xy();
    // The home group is passed as no target, so OnEndDrag puts the card back at its old index
    // instead of adding it to the group it came from.
    d->saveDraggableParent(target && target != home ? target : nullptr);
    d->OnEndDrag(e);
    if (!target) {
        // A group of its own, at the end of the hand.
        if (User* u = seat.get()) {
            // Must follow OnEndDrag, which clears the selection; the card first goes home and is
            // then grouped by itself.
            u->removeAllSelectedCards();
            u->addSelectedCards(c);
            u->OnGroupCards();
        }
    }
    focus_ = c;
}

void KeyboardPlay::cancelCarry() {
    Card* c = held_.get();
    Draggable* d = dragOf(c);
    held_ = nullptr;
    Input::releaseBackKey(this);
    // With nothing held, or a drag that has already ended, the claim and held_ are cleared but no
    // second OnEndDrag is sent.
    if (!d || !d->dragging()) return;
    eng::PointerEventData e;
    e.position = c->go().position().xy();
    d->saveDraggableParent(nullptr);
    d->OnEndDrag(e);
}

void KeyboardPlay::throwCarried() {
    User* u = seat.get();
    Card* c = held_.get();
    Draggable* d = dragOf(c);
    const BoardManager* bm = BoardManager::instance;
    // Tested before anything is let go, so a refused throw leaves the card carried.
    if (!u || !d || !bm || !u->canDiscardCard || u->cardInFlight()) return;
    held_ = nullptr;
    Input::releaseBackKey(this);
    eng::PointerEventData e;
    e.position = c->go().position().xy();
    // OnEndDrag recognises a discard by this very target.
    d->saveDraggableParent(bm->discardTransform.get());
    d->OnEndDrag(e);
}

void KeyboardPlay::discard() {
    if (held_) {
        throwCarried();
        return;
    }
    User* u = seat.get();
    if (!u || !u->canDiscardCard || u->cardInFlight()) return;
    int selected = 0;
    for (const auto& s : u->selectedCards)
        if (s) ++selected;
    // One selected card is thrown wherever the focus is; with none selected the focused card goes;
    // with two or more nothing happens.
    if (selected == 1) {
        u->OnDiscardCard();
        return;
    }
    Card* c = focus_.get();
    if (selected != 0 || !c) return;
    u->removeAllSelectedCards();
    u->addSelectedCards(c);
    u->OnDiscardCard();
}

void KeyboardPlay::update() {
    User* u = seat.get();
    if (!u) return;
    // A carried card goes back when it can no longer be carried (the round
    // ended, the hand was shown).
    if (held_) {
        Draggable* d = dragOf(held_.get());
        if (!d || !d->isActiveAndEnabled() || !d->dragging() || u->declared) cancelCarry();
    } else {
        Input::releaseBackKey(this);  // the carried card went with its claim
    }
    // The drawn card can arrive some time after the pile was pressed. The focus waits until it has
    // landed in the hand, and stops waiting when the seat may not discard.
    if (followDrawn_) {
        Card* drawn = u->drawnCard.get();
        if (drawn && !u->cardInFlight() && u->handCard && drawn->go().isChildOf(u->handCard.get())) {
            focus_ = drawn;
            zone_ = Zone::Hand;
            followDrawn_ = false;
        } else if (!u->canDiscardCard) {
            followDrawn_ = false;
        }
    }
    if (Input::focusedInput()) return;

    // A key handled further down has to be in this list too, or pressing it alone returns here.
    const int keys[] = {Input::KeyLeft,         Input::KeyRight,        Input::KeyUp,           Input::KeyDown,
                        Input::KeySpace,        Input::KeyEnter,        Input::keyLetter('d'),  Input::keyLetter('g'),
                        Input::keyLetter('e'),  Input::keyLetter('h'),  Input::keyLetter('s'),  Input::keyLetter('y')};
    if (std::none_of(std::begin(keys), std::end(keys), down)) return;

    // Over an open panel the keys reach the table only to close the history
    // (its own key) or to start the next round from the score board.
    if (GameObject* top = ui::topmostOpenPanel().panel) {
        if (down(Input::keyLetter('y')))
            if (DiscardHistory* h = history.get(); h && h->isOpen()) h->Close();
        if (down(Input::KeyEnter))
            if (GameObject* next = top->findChild("NextRound"); next && next->activeInHierarchy()) pressOn(next);
        return;
    }
    // Placed after the panel's keys, which thus work while time is stopped.
    if (eng::Time::timeScale() == 0) return;
    used_ = true;
    ui::KeyFocus::clear();  // one mark: the card's
    const bool playing = !u->declared && !u->dropped();

    if (down(Input::KeyLeft)) moveFocus(-1);
    if (down(Input::KeyRight)) moveFocus(+1);
    if (down(Input::KeyUp) && !held_) zone_ = Zone::Piles;
    if (down(Input::KeyDown) && !held_) zone_ = Zone::Hand;
    // Gives the hand a first focus whatever key was pressed, so during play an opening Enter
    // focuses a card and picks it up in the same update.
    if (!focus_ && zone_ == Zone::Hand) moveFocus(0);

    if (zone_ == Zone::Piles && (down(Input::KeySpace) || down(Input::KeyEnter))) {
        if (pressOn(pile_ == 0 ? u->newCardButton.get() : u->faceupCardButton.get())) {
            followDrawn_ = true;
            // The zone changes inside this branch, so the same press does not also reach the card
            // branch below.
            zone_ = Zone::Hand;
        }
    } else if (zone_ == Zone::Hand && playing) {
        if (down(Input::KeySpace) && !held_)
            if (Card* c = focus_.get()) pressOn(c->gameObject());
        if (down(Input::KeyEnter)) {
            if (held_)
                putDown();
            else if (Card* c = focus_.get())
                pickUp(c);
        }
    }
    if (!playing) return;
    // D also works during a carry, where it throws the held card; the other letters wait until it
    // is put down.
    if (down(Input::keyLetter('d'))) discard();
    if (down(Input::keyLetter('g')) && !held_) u->OnGroupCards();
    if (down(Input::keyLetter('e')) && !held_) pressOn(u->declareButton.get());
    if (TableTools* t = tools.get(); t && !held_) {
        if (down(Input::keyLetter('h'))) pressOn(t->hintButton.get());
        if (down(Input::keyLetter('s'))) pressOn(t->sortButton.get());
        if (down(Input::keyLetter('y'))) pressOn(t->historyButton.get());
    }
}

void KeyboardPlay::lateUpdate() {
    GameObject* m = mark.get();
    if (!m) return;
    if (held_) placeCarried();
    // The focused card left the hand (thrown, or the hand regrouped around
    // it): the card now at its place takes the focus.
    if (used_ && zone_ == Zone::Hand && !held_) {
        const std::vector<Card*> cards = handOrder();
        if (std::find(cards.begin(), cards.end(), focus_.get()) == cards.end()) {
            focus_ = cards.empty() ? nullptr : cards[static_cast<size_t>(std::clamp(focusIndex_, 0, static_cast<int>(cards.size()) - 1))];
        } else {
            // Keeps the index current for the next loss of focus: when the card at 4 is thrown,
            // the one that moves to 4 is taken; after the last of 14, index 13 is clamped to 12.
            focusIndex_ = static_cast<int>(std::find(cards.begin(), cards.end(), focus_.get()) - cards.begin());
        }
    }
    const bool show = markShown();
    if (m->activeSelf() != show) m->setActive(show);
    if (!show) return;
    // A raised card is lifted by its picture's own offset, so the mark goes by the picture where
    // there is one.
    GameObject* target = nullptr;
    if (Card* c = held_ ? held_.get() : nullptr)
        target = c->card_image ? c->card_image->gameObject() : c->gameObject();
    else if (zone_ == Zone::Piles)
        target = (pile_ == 0 ? stock : waste).get();
    else if (Card* f = focus_.get())
        target = f->card_image ? f->card_image->gameObject() : f->gameObject();
    if (!target) return;
    const eng::Vec3 s = target->lossyScale();
    m->setPosition(target->position());
    // A target 100 wide at scale 1.3 gives a mark of 130 plus the margin on both sides; fabs keeps
    // a mirrored target's size positive.
    m->size = {target->size.x * std::fabs(s.x) + 2 * kMarkMargin, target->size.y * std::fabs(s.y) + 2 * kMarkMargin};
    if (auto* img = m->getComponent<eng::Image>()) img->color = held_ ? kCarryTint : kFocusTint;
}

// Otherwise the card would stay in mid-drag and the back key claimed.
void KeyboardPlay::onDisable() { cancelCarry(); }

void KeyboardPlay::requiredReferences(eng::RequiredRefs& r) {
    r("seat", seat)("tools", tools)("history", history)("stock", stock)("waste", waste)("mark", mark);
}
