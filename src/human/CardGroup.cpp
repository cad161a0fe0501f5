/*
 * Keeps one group of cards in the hand: its order, its meld, its points and the stripe that shows
 * them. Cards come in through takeCard, which first takes them out of their former group, and each
 * change ends in updateGroup, which sorts, classifies and counts, or removes the group once it is
 * empty. The group list and the card objects' sibling order are kept apart, since the rules may
 * show cards in another order than the sorted one.
 */
#include "human/CardGroup.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Required.h"
#include "human/User.h"
#include "rules/MeldRules.h"
#include "table/Card.h"

namespace {

eng::Color toColor(const meld::Stripe& s) { return {s.r, s.g, s.b, s.a}; }

// The rules' diagnostic line goes to the log, as the group's own would.
[[maybe_unused]] const bool kRulesNotesLogged = (meld::setNoteSink([](const char* line) { eng::Log::info(line); }), true);

}  // namespace

// The event is shared by all groups, so one selection change lets every subscribed group set its
// own button.
void CardGroup::onEnable() {
    User::OnUserSelctCard.subscribe(this, [this] { OnCardSelectFromThisGroup(); });
}


float CardGroup::stripeWidth() const {
    // The stripe spans the group's cards, short of the part a neighbour may
    // cover when the row overlaps its groups, so that every group's stripe
    // stands apart.
    float overlap = 0;
    if (eng::GameObject* row = go().parent())
        if (auto* l = row->getComponent<eng::HorizontalLayout>()) overlap = std::max(0.f, -l->spacing);
    // A group 200 wide in a row with spacing -30 gets 200 - 30 - 12 = 158. Positive spacing counts
    // as no overlap, and a very narrow group still shows 10.
    return std::max(go().size.x - overlap - 12.f, 10.f);
}

void CardGroup::update() {
    if (eng::Image* s = stripe.get()) s->go().size.x = stripeWidth();
}

// True when update() would change nothing. The exact float comparison works because update()
// stores the result of this same function; work added there must be reflected here too.
bool CardGroup::frameWorkIdle() const {
    const eng::Image* s = stripe.get();
    return !s || s->go().size.x == stripeWidth();
}

// Cards that are gone or have no value sort last, and two such cards compare as equal, which keeps
// the strict ordering std::stable_sort requires.
bool CardGroup::sort(const eng::Ref<Card>& a, const eng::Ref<Card>& b) {
    const Card* ca = a.get();
    const Card* cb = b.get();
    if (!ca || !ca->cardValue) return false;
    if (!cb || !cb->cardValue) return true;
    return meld::groupOrderLess(*ca->cardValue, *cb->cardValue);
}

void CardGroup::pruneDead() {
    group.erase(std::remove_if(group.begin(), group.end(),
                               [](const eng::Ref<Card>& c) { return !c || !c->cardValue; }),
                group.end());
}

// The old group is read from groupParent, so it must give up the card before saveGroupParent
// overwrites that. Losing its last card makes the old group remove itself. The caller runs
// updateGroup afterwards.
void CardGroup::takeCard(Card* card, bool reparent) {
    if (!card) return;
    for (const auto& c : group)
        if (c.get() == card) return;  // already here
    if (eng::GameObject* other = card->groupParent.get(); other && other != gameObject())
        if (CardGroup* g = other->getComponent<CardGroup>()) g->removeCard(card);
    if (reparent) card->go().setParent(gameObject());
    card->saveGroupParent(gameObject());
    group.emplace_back(card);
}

void CardGroup::addCards(const std::vector<eng::Ref<Card>>& cards) {
    // The list may be the selection, which the moves below do not change.
    std::vector<eng::Ref<Card>> copy = cards;
    for (auto& r : copy) takeCard(r.get(), true);
    // Once for the whole list, so the group is not sorted and classified again for each card.
    updateGroup();
}

// The card keeps its present parent object. It counts for the meld and the points at once, but the
// sibling order leaves it alone until it is a child of this group.
void CardGroup::addCard(Card* card) {
    takeCard(card, false);
    updateGroup();
    if (User* u = User::instance) u->CalculatePoints();
}

// Leaves the card's groupParent as it is; takeCard sets the new one. Taking out the last card ends
// the group.
void CardGroup::removeCard(Card* card) {
    auto it = std::find_if(group.begin(), group.end(), [card](const eng::Ref<Card>& c) { return c.get() == card; });
    if (it != group.end()) group.erase(it);
    updateGroup();
}

// Sorting comes before CheckMeld, whose display order holds indices into the sorted list. An empty
// group erases itself from the user's groupedCards, so do not call this from a loop over that
// list.
void CardGroup::updateGroup() {
    pruneDead();
    if (!group.empty()) {
        SortCards();
        CheckMeld();
        CountPoints();
        return;
    }
    if (User* u = User::instance) {
        auto& list = u->groupedCards;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const eng::Ref<CardGroup>& g) { return g.get() == this; }),
                   list.end());
    }
    // Out of the hand's row at once; the object goes at the end of the frame.
    go().setActive(false);
    eng::GameObject::destroy(gameObject());
}

void CardGroup::SortCards() {
    std::stable_sort(group.begin(), group.end(), &CardGroup::sort);
    for (size_t i = 0; i < group.size(); ++i)
        if (Card* c = group[i].get())
            if (c->go().parent() == gameObject()) c->go().setSiblingIndex(static_cast<int>(i));
}

std::vector<CardValueRef> CardGroup::values() const {
    std::vector<CardValueRef> out;
    out.reserve(group.size());
    for (const auto& r : group)
        if (const Card* c = r.get()) out.push_back(c->cardValue);
    return out;
}

void CardGroup::CheckMeld() {
    // values() skips dead cards; pruning first keeps its indices equal to those of group, which
    // the display order below relies on.
    pruneDead();
    meld::Classification cl = meld::classify(values(), meld::Variant::Human);
    meld = cl.meld;
    if (eng::Image* s = stripe.get()) s->color = toColor(cl.stripe);
    // The rules may show an Ace or jokers elsewhere than the group order.
    for (size_t p = 0; p < cl.displayOrder.size(); ++p) {
        // The entry at place p is an index into group: an order of 2, 0, 1 shows group[2] first.
        // Only the objects move; the list stays sorted.
        int idx = cl.displayOrder[p];
        if (idx < 0 || idx >= static_cast<int>(group.size())) continue;
        if (Card* c = group[static_cast<size_t>(idx)].get())
            if (c->go().parent() == gameObject()) c->go().setSiblingIndex(static_cast<int>(p));
    }
}

void CardGroup::CountPoints() {
    points = meld::CountPoints(values());
    if (eng::Text* t = pointsText.get()) t->text = std::to_string(points);
}

// Answers from the last CheckMeld, without classifying again.
bool CardGroup::isMeld() const { return meld::isMeld(meld); }

int CardGroup::getJokersCount() const { return meld::getJokersCount(values()); }

std::vector<eng::Ref<Card>> CardGroup::getJokersCards() const {
    std::vector<eng::Ref<Card>> out;
    for (const auto& r : group)
        if (const Card* c = r.get(); c && c->cardValue && c->cardValue->isJoker()) out.push_back(r);
    return out;
}

std::vector<eng::Ref<Card>> CardGroup::getNonJokerCards() const {
    std::vector<eng::Ref<Card>> out;
    for (const auto& r : group)
        if (const Card* c = r.get(); c && c->cardValue && !c->cardValue->isJoker()) out.push_back(r);
    return out;
}

bool CardGroup::hasThisCard(const CardValue& cv) const { return meld::hasThisCard(cv, values()); }

bool CardGroup::hasDuplicateCards(const CardValue& cv) const { return meld::hasDuplicateCards(cv, values()); }

void CardGroup::OnAddHereClick() {
    if (User* u = User::instance) u->OnAddHereClick(this);
}

void CardGroup::OnCardSelectFromThisGroup() {
    User* u = User::instance;
    eng::GameObject* button = addHereButton.get();
    // With nothing selected there is nothing to add, so the button hides. Otherwise it shows,
    // except in a group that itself holds a selected card.
    if (!u || u->selectedCards.empty()) {
        if (button) button->setActive(false);
        return;
    }
    if (button) button->setActive(true);
    for (const auto& r : group) {
        Card* c = r.get();
        if (!c || !u->isSelected(c)) continue;
        if (button) button->setActive(false);
        go().localPosition.y += 40.f;
    }
}

// pointsText is not named here; CountPoints still stores the points when that label is absent.
void CardGroup::requiredReferences(eng::RequiredRefs& r) {
    r("stripe", stripe)("addHereButton", addHereButton);
}
