#include "bots/Bot.h"

#include <algorithm>
#include <functional>

#include "art/TableArt.h"
#include "bots/BotCardGroup.h"
#include "bots/BotHelper.h"
#include "core/Enums.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Required.h"
#include "engine/Time.h"
#include "motion/MoveObject.h"
#include "online/UserDP.h"
#include "rules/MeldRules.h"
#include "rules/TableConfig.h"
#include "ui/SoundManager.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/Dealer.h"
#include "table/Stock.h"
#include "table/Waste.h"

using eng::GameObject;
using eng::Ref;

namespace {

constexpr float kSelectRaise = 40.f;
constexpr float kDrawWait = 0.7f;
constexpr float kFlightSeconds = 0.3f;

// Coins per point of the running table (the default table's when none runs).
int stakeOfTable() {
    const BoardManager* bm = BoardManager::instance;
    return bm ? bm->table.stake : rules::TableConfig{}.stake;
}

void playSound(Enums::Sound s) { SoundManager::PlayEffect(s); }

void setActive(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

void rebuildLayout(GameObject* g) {
    if (!g) return;
    if (auto* l = g->getComponent<eng::HorizontalLayout>()) l->rebuild();
}

// Whether the frame's layout pass lays the row out.
void layOutEachFrame(GameObject* g, bool on) {
    if (!g) return;
    if (auto* l = g->getComponent<eng::HorizontalLayout>(); l && l->enabled() != on) l->setEnabled(on);
}

// Moves an object to a world position over `seconds`, through the scene's
// MoveObject when there is one.
eng::Co flyTo(Ref<GameObject> g, eng::Vec3 p, float seconds) {
    if (MoveObject* m = MoveObject::instance.get()) {
        co_await m->TranslateTo2(g, p, seconds, MoveObject::MoveType::Time);
        co_return;
    }
    co_await eng::WaitForSeconds(seconds);
    if (GameObject* o = g.get()) o->setPosition(p);
}

}  // namespace

std::shared_ptr<GameObject> Bot::makeGroupTemplate() {
    static std::shared_ptr<GameObject> tmpl = [] {
        auto root = GameObject::createTemplate(kGroupObjectName);
        root->size = {90, 126};
        auto* layout = root->addComponent<eng::HorizontalLayout>();
        layout->spacing = -52;  // cards overlap, the corner index stays visible
        layout->fitWidth = true;
        GameObject* stripe = GameObject::create("Stripe", root.get());
        stripe->ignoreLayout = true;
        stripe->size = {90, 8};
        stripe->localPosition = {0, -70, 0};
        auto* img = stripe->addComponent<eng::Image>();
        img->sprite = art::whitePixel();
        img->raycastTarget = false;
        return root;
    }();
    return tmpl;
}

// ---------------------------------------------------------------- lifecycle

Bot::~Bot() = default;
Bot::Groups::Groups() = default;
Bot::Groups::Groups(const Groups&) {}
Bot::Groups::~Groups() = default;

void Bot::awake() {
    if (!groupPrefab) groupPrefab = makeGroupTemplate();
    // Records for the groups a hand is built of, made now rather than in the
    // middle of an analysis.
    constexpr int kGroupRecords = 24;
    while (groups_.all.size() < kGroupRecords) {
        groups_.all.push_back(std::make_unique<BotCardGroup>());
        groups_.free.push_back(groups_.all.back().get());
    }
    for (int suit = 0; suit <= 4; ++suit)
        for (int rank = 0; rank <= 15; ++rank) valueRef(suit, rank);
    groups_.cards.reserve(16);
    groups_.standing.reserve(16);
    groups_.claimers.reserve(32);
    groups_.taken.reserve(16);
    groups_.sweep.reserve(32);
    if (eng::Text* t = pointsText.get()) t->go().setActive(false);
    layOutEachFrame(handCard.get(), handRevealed_);
}

void Bot::onEnable() {
    Dealer::OnCardDealt->subscribe(this, [this] { OnCardDealt(); });
    Dealer::OnJokerSelected->subscribe(this, [this](CardValueRef cv) { OnJokerSelected(std::move(cv)); });
}


void Bot::start() { setActive(turnStatus, false); }

void Bot::updatePlayer(const std::string& name, int dp) {
    playerName = name;
    if (eng::Text* t = playerNameText.get()) t->text = name;
    if (eng::Image* img = playerImage.get()) img->sprite = UserDP::avatarSprite(dp);
}

eng::Sprite Bot::seatPicture() const { return playerImage ? playerImage->sprite : nullptr; }

GameObject* Bot::revealHand() {
    GameObject* hand = handCard.get();
    if (hand) {
        if (auto* cg = hand->getComponent<eng::CanvasGroup>()) cg->alpha = 1;
        // The groups of a bot's overlapping cards read apart with a gap.
        if (auto* l = hand->getComponent<eng::HorizontalLayout>()) l->spacing = std::max(l->spacing, 28.f);
        // Every row under the hand, views of groups long gone included: an
        // empty one that is still active then shrinks to nothing, as it would
        // had it been laid out all along.
        handRevealed_ = true;
        layOutEachFrame(hand, true);
        for (const auto& ch : hand->children()) layOutEachFrame(ch.get(), true);
    }
    return hand;
}

int Bot::settlePoints(bool winner) {
    if (winner)
        points = 0;
    else
        RecountPoints();
    return points;
}

std::vector<std::vector<const Card*>> Bot::shownGroups() const {
    // Every child object of the hand that holds cards, with its cards in
    // display order.
    std::vector<std::vector<const Card*>> out;
    const GameObject* hand = handCard.get();
    if (!hand) return out;
    for (const auto& ch : hand->children()) {
        if (ch->destroyed() || !ch->activeSelf() || ch->getComponent<Card>()) continue;
        std::vector<const Card*> g;
        for (const auto& cc : ch->children())
            if (const Card* c = cc->getComponent<Card>(); c && c->cardValue && !cc->destroyed()) g.push_back(c);
        if (!g.empty()) out.push_back(std::move(g));
    }
    return out;
}

void Bot::Reset() {
    clearSelectedCards();
    groupedCards.clear();
    for (BotCardGroup* g : groups_.shown) {
        for (Card* c : g->group)
            if (c && c->botGroup == g) c->botGroup = nullptr;
        if (GameObject* v = g->view.get()) v->setActive(false);
        g->reset(this);
        groups_.free.push_back(g);
    }
    groups_.shown.clear();
    displayChanged();
    meldChanged();
    myHand.clear();
    cardsObj.clear();
    canDrawCard = false;
    canDiscardCard = false;
}

// ---------------------------------------------------------------- cards

void Bot::addCard(CardValueRef cardValue) {
    if (!cardValue) return;
    myHand.push_back(cardValue);
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) return;
    GameObject* g = GameObject::instantiate(*d->cardPrefab, handCard.get());
    g->localPosition = {};
    Card* c = g->getComponent<Card>();
    if (!c) return;
    c->cardValue = std::move(cardValue);
    c->setDraggable(false);
    cardsObj.emplace_back(c);
}

void Bot::addCard(Card* card) {
    if (!card) return;
    card->botGroup = nullptr;
    cardsObj.emplace_back(card);
    card->go().setParent(handCard.get(), false);
    card->isFaceUp = true;
    card->setDraggable(false);
    card->ViewCard();
    addSelectedCards(card);
}

void Bot::removeCard(Card* g) {
    if (!g) return;
    std::erase_if(cardsObj, [&](const Ref<Card>& c) { return !c || c.get() == g; });
    if (g->cardValue) {
        auto it = std::find(myHand.begin(), myHand.end(), g->cardValue);
        if (it != myHand.end()) myHand.erase(it);
    }
    if (BotCardGroup* grp = BotHelper::groupOf(g)) {
        grp->removeCard(g);
        if (g->cardValue) grp->removeMissingCard(*g->cardValue);
        grp->removeDiscardCard(g);
    }
    g->botGroup = nullptr;
    std::erase_if(selectedCards, [&](const Ref<Card>& c) { return !c || c.get() == g; });
    GameObject::destroy(g->gameObject());
}

void Bot::addSelectedCards(Card* g) {
    if (!g) return;
    for (const auto& s : selectedCards)
        if (s.get() == g) return;
    selectedCards.emplace_back(g);
    if (eng::Image* img = g->card_image.get()) img->go().localPosition = {0, kSelectRaise, 0};
}

void Bot::clearSelectedCards() {
    for (const auto& s : selectedCards)
        if (Card* c = s.get())
            if (eng::Image* img = c->card_image.get()) img->go().localPosition = {};
    selectedCards.clear();
    ShowCards();
}

void Bot::ShowCards() {
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c) continue;
        c->isFaceUp = true;
        c->ViewCard();
        c->setClickable(false);
    }
}

void Bot::View() {
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c) continue;
        c->isFaceUp = true;
        c->ViewCard();
    }
    ShowCards();
}

void Bot::OnJokerSelected(CardValueRef cardValue) {
    if (!cardValue) return;
    int marked = 0;
    for (const auto& v : myHand)
        if (v && v->rank == cardValue->rank) {
            v->setJoker(true);
            ++marked;
        }
    if (marked == 0) return;
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && c->cardValue && c->cardValue->rank == cardValue->rank) c->cardValue->setJoker(true);
    View();
}

// ---------------------------------------------------------------- groups

std::vector<BotCardGroup*> Bot::displayGroups() {
    recycleRemoved();
    std::vector<BotCardGroup*> out;
    for (BotCardGroup* g : groups_.shown)
        if (!g->isRemoved()) out.push_back(g);
    return out;
}

void Bot::flushLayout() { rebuildLayout(handCard.get()); }

void Bot::lateUpdate() {
    if (displayDirty_) syncDisplay();
}

void Bot::recycleRemoved() {
    // Only groups removed in an earlier frame are recycled, so once a frame
    // has looked, nothing more can be due before the next one.
    const long frame = eng::Time::frameCount();
    if (recycledInFrame_ == frame) return;
    recycledInFrame_ = frame;
    std::erase_if(groups_.shown, [&](BotCardGroup* g) {
        if (!g->isRemoved() || g->removedInFrame() >= frame) return false;
        groups_.free.push_back(g);
        return true;
    });
}

BotCardGroup* Bot::newGroup(bool first) {
    recycleRemoved();
    BotCardGroup* g;
    if (!groups_.free.empty()) {
        g = groups_.free.back();
        groups_.free.pop_back();
    } else {
        groups_.all.push_back(std::make_unique<BotCardGroup>());
        g = groups_.all.back().get();
    }
    g->reset(this);
    if (first)
        groups_.shown.insert(groups_.shown.begin(), g);
    else
        groups_.shown.push_back(g);
    displayChanged();
    return g;
}

CardValueRef Bot::valueRef(int suit, int rank) {
    if (suit < 0 || suit > 4 || rank < 0 || rank > 15) return makeCard(suit, rank);
    auto& values = groups_.values;
    if (values.empty()) values.resize(5 * 16);
    CardValueRef& v = values[static_cast<size_t>(suit * 16 + rank)];
    if (!v) v = makeCard(suit, rank);
    return v;
}

BotCardGroup* Bot::createGroup(const std::vector<Ref<Card>>& cards) {
    std::vector<Card*>& list = groups_.refs;
    list.clear();
    for (const auto& r : cards) list.push_back(r.get());
    return createGroup(list);
}

BotCardGroup* Bot::createGroup(const std::vector<Card*>& cards) {
    // The new group copies the list before anything moves.
    if (cards.empty() || !groupPrefab) return nullptr;
    BotCardGroup* grp = newGroup(false);
    grp->addCards(cards);
    if (!grp->isRemoved()) groupedCards.push_back(grp);
    meldChanged();
    return grp;
}

BotCardGroup* Bot::createGroup() {
    std::erase_if(selectedCards, [](const Ref<Card>& c) { return !c; });
    if (selectedCards.empty() || !groupPrefab) return nullptr;
    BotCardGroup* grp = newGroup(true);
    grp->addCards(selectedCards);
    if (!grp->isRemoved()) groupedCards.push_back(grp);
    meldChanged();
    clearSelectedCards();
    return grp;
}

void Bot::sweep(GroupOperation op) {
    // Only the groups present now: groups made by the sweep itself are not
    // visited, groups it empties still are (their operations are harmless).
    recycleRemoved();
    std::vector<BotCardGroup*> local;  // for a sweep inside a sweep
    std::vector<BotCardGroup*>& groups = groups_.sweep.empty() ? groups_.sweep : local;
    groups.assign(groups_.shown.begin(), groups_.shown.end());
    for (size_t i = 0; i < groups.size(); ++i) (groups[i]->*op)();
    groups.clear();
}

void Bot::syncDisplay() {
    displayDirty_ = false;
    GameObject* hand = handCard.get();
    if (!hand || !groupPrefab) return;
    GameObject* previous = nullptr;
    bool inOrder = true;
    for (BotCardGroup* g : groups_.shown) {
        GameObject* v = g->view.get();
        if (g->isRemoved()) {
            if (v && v->activeSelf()) v->setActive(false);
            continue;
        }
        if (!v) {
            v = GameObject::instantiate(*groupPrefab, hand);
            layOutEachFrame(v, handRevealed_);
            g->view = v;
        } else if (v->parent() != hand) {
            v->setParent(hand, false);
        }
        if (!v->activeSelf()) v->setActive(true);
        // The views stand in the groups' display order.
        if (previous && inOrder && v->siblingIndex() < previous->siblingIndex()) inOrder = false;
        previous = v;
        // The cards, in the classification's order.
        const auto& cards = g->displayCards();
        size_t k = 0;
        bool cardsInOrder = true;
        for (const auto& ch : v->children()) {
            if (k < cards.size() && ch.get() == cards[k]->gameObject())
                ++k;
            else if (ch->getComponent<Card>())
                cardsInOrder = false;
        }
        for (Card* c : cards) {
            if (c->go().parent() != v) {
                c->go().setParent(v, false);
                cardsInOrder = false;
            }
            if (c->groupParent.get() != v) c->saveGroupParent(v);
        }
        if (!cardsInOrder || k != cards.size())
            for (Card* c : cards) c->go().setAsLastSibling();
        if (auto* l = v->getComponent<eng::HorizontalLayout>()) l->rebuild();
        if (GameObject* stripe = v->findChild("Stripe"))
            if (auto* img = stripe->getComponent<eng::Image>()) {
                img->color = g->stripeColor();
                stripe->size.x = std::max(v->size.x, 40.f);
            }
    }
    if (!inOrder)
        for (BotCardGroup* g : groups_.shown)
            if (GameObject* v = g->view.get(); v && !g->isRemoved()) v->setAsLastSibling();
    // A view left without cards leaves the row, stripe and all: the view of
    // a group that was recycled before a pass like this one saw it removed
    // keeps nothing to show once its cards have gone to their groups' views.
    for (const auto& ch : hand->children()) {
        GameObject* v = ch.get();
        if (v->destroyed() || !v->activeSelf() || v->getComponent<Card>()) continue;
        bool holdsACard = false;
        for (const auto& c : v->children())
            if (!c->destroyed() && c->getComponent<Card>()) {
                holdsACard = true;
                break;
            }
        if (!holdsACard) v->setActive(false);
    }
    flushLayout();
}

// ---------------------------------------------------------------- hand building

void Bot::OnCardDealt() {
    for (int s = 0; s <= 4; ++s) {
        clearSelectedCards();
        for (const auto& r : cardsObj)
            if (Card* c = r.get(); c && c->cardValue && c->cardValue->suit == s) addSelectedCards(c);
        for (const auto& r : cardsObj)
            if (Card* c = r.get()) {
                c->isFaceUp = true;
                c->ViewCard();
            }
        createGroup();
    }
    sweep(&BotCardGroup::CreatePureSequence);
    UpdateRequiredCards();
}

void Bot::UpdateRequiredCards() {
    CreateSeqFindMissing();
    CheckWithInGrpForRequiredCards(6);
    regroupSuitCards();
    CreateSeqFindMissing();
    regroupSuitCards();
    PutJokersInSeq();
    CreatTrio();
    PutJokersInSeq();
    AnalyseChangedGroups();
    FindDiscardableCards();
    clearBotGroups();
    findUnmeldedCards();
    isUpdatedCards = true;
    if (canDeclare()) groupJokers();
}

void Bot::AnalyseChangedGroups() {
    // The steps that sweep the analysis run only now and then (the joker
    // steps without a joker or a pure run, the sets without the melding):
    // what the suit regrouping made or left is analysed here.
    recycleRemoved();
    std::vector<BotCardGroup*>& groups = groups_.changed;
    groups.clear();
    for (BotCardGroup* g : groups_.shown)
        if (!g->isRemoved() && g->needsAnalysis()) groups.push_back(g);
    for (BotCardGroup* g : groups) g->FindMissingCards();
    groups.clear();
}

void Bot::CreateSeqFindMissing() {
    sweep(&BotCardGroup::CreateSequences);
    sweep(&BotCardGroup::CreatePureSequence);
    sweep(&BotCardGroup::FindMissingCards);
}

void Bot::CheckWithInGrpForRequiredCards(int maxItr) {
    // A loop rather than the call to itself: the same passes, the same bound.
    for (int itr = maxItr;; ++itr) {
        if (itr > 12) {
            eng::Log::info("<color=red>Force Stoping Recursive Call</color>");
            return;
        }
        eng::Log::info("<color=orange>Checking With in Group</color>");
        std::vector<Card*>& taken = groups_.taken;
        taken.clear();
        bool changed = false;
        // Nothing moves during the walk, so each card's standing is read once.
        auto& hand = groups_.standing;
        hand.clear();
        for (const auto& cr : cardsObj) {
            Card* c = cr.get();
            if (!c) continue;
            BotCardGroup* g = BotHelper::groupOf(c);
            hand.push_back({c, g && !g->isMeld(), BotHelper::isJoker(c)});
        }
        auto& groups = groups_.claimers;
        groups.assign(groupedCards.begin(), groupedCards.end());
        for (BotCardGroup* G : groups) {
            if (!G) continue;
            const bool meldGroup = G->isMeld();
            for (const auto& st : hand) {
                Card* c = st.card;
                if (!st.claimable) continue;
                if (st.joker && meldGroup) continue;
                if (std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
                if (!G->isRequired(c)) continue;
                G->addCardWithIn(c);
                G->removeMissingCard(*c->cardValue);
                taken.push_back(c);
                changed = true;
                if (eng::Log::wanted()) {
                    std::string line = "This Group: ";
                    line += kGroupObjectName;  // (g++ 12 warns falsely about the + form here)
                    eng::Log::info(line);
                    eng::Log::info("Required This Card: " + c->go().name);
                }
            }
        }
        sweep(&BotCardGroup::AddCardsInGroup);
        sweep(&BotCardGroup::FindMissingCards);
        if (!changed) return;
    }
}

void Bot::regroupSuitCards() {
    eng::Log::info("Creating Group of Discard cards");
    auto& buckets = groups_.buckets;
    for (int s = 0; s < 5; ++s) buckets[s].clear();
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c || !c->cardValue) continue;
        if (c->cardValue->rank == 0 || BotHelper::isPartOfMeld(c) || BotHelper::canMakeSequence(c)) continue;
        const int s = c->cardValue->suit;
        if (s >= 1 && s <= 4) buckets[s].push_back(c);
    }
    for (int s = 1; s <= 4; ++s)
        if (buckets[s].size() >= 2) createGroup(buckets[s]);
}

void Bot::TryToMakeSet() {
    auto& buckets = groups_.buckets;
    for (auto& b : buckets) b.clear();
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c || !c->cardValue) continue;
        if (BotHelper::isPartOfMeld(c) || BotHelper::canMakeSequence(c) || c->cardValue->rank == 0) continue;
        const int rank = c->cardValue->rank;
        if (rank < 2 || rank > 14) continue;
        auto& b = buckets[rank];
        const bool twin = std::any_of(b.begin(), b.end(), [&](const Card* o) {
            return o && o->cardValue->equals(*c->cardValue);
        });
        if (!twin) b.push_back(c);
    }
    for (int rank = 2; rank <= 14; ++rank)
        if (buckets[rank].size() >= 2) createGroup(buckets[rank]);
}

void Bot::CreatTrio() {
    if (!hasRequiredMelding()) return;
    TryToMakeSet();
    sweep(&BotCardGroup::FindMissingCards);
}

void Bot::findAvailableJokers() {
    availableJokers.clear();
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c || !BotHelper::isJoker(c)) continue;
        BotCardGroup* g = BotHelper::groupOf(c);
        if (!BotHelper::isPartOfMeld(c) || (g && g->isAllJokers()) || (g && g->canSplit(c))) availableJokers.push_back(r);
    }
}

void Bot::CountSequences() {
    pureSeq = seconSeq = 0;
    for (const BotCardGroup* g : groupedCards) {
        if (!g) continue;
        if (g->meld == Enums::Meld::PrimeRun) ++pureSeq;
        if (g->meld == Enums::Meld::SecondRun) ++seconSeq;
    }
    totalSeq = pureSeq + seconSeq;
}

void Bot::PutJokersInSeq() {
    findAvailableJokers();
    CountSequences();
    if (availableJokers.empty() || pureSeq == 0) return;
    const auto jokers = availableJokers;
    for (const auto& j : jokers) {
        Card* joker = j.get();
        if (!joker) continue;
        BotCardGroup* target = nullptr;
        for (BotCardGroup* g : groupedCards)
            if (g && !g->isMeld() && g->requiredJoker == 1 && !g->isAllJokers()) {
                target = g;
                break;
            }
        if (target) target->addCard(joker);
    }
    sweep(&BotCardGroup::FindMissingCards);
}

void Bot::clearBotGroups() {
    if (std::erase_if(groupedCards, [](const BotCardGroup* g) { return !g || g->group.empty(); })) meldChanged();
}

eng::Co Bot::updateCo() {
    Ref<Bot> self(this);
    // The re-arrangement's steps, a tenth of a second apart.
    const std::function<void()> steps[] = {
        [this] { CreateSeqFindMissing(); },
        [this] { CheckWithInGrpForRequiredCards(6); },
        [this] { regroupSuitCards(); },
        [this] { CreateSeqFindMissing(); },
        [this] { CountSequences(); CreatTrio(); },
        [this] { regroupSuitCards(); },
        [this] { CountSequences(); CreatTrio(); },
        [this] { PutJokersInSeq(); },
        [this] { AnalyseChangedGroups(); FindDiscardableCards(); clearBotGroups(); findUnmeldedCards(); },
    };
    for (const auto& step : steps) {
        step();
        co_await eng::WaitForSeconds(0.1);
        if (!self) co_return;
    }
    isUpdatedCards = true;
    if (canDeclare()) groupJokers();
}

// ---------------------------------------------------------------- discard choice and declaring

void Bot::addDiscardard(const std::vector<Ref<Card>>& cards) {
    for (const auto& c : cards) discardCards.push_back(c);
}

void Bot::clearDiscardCards() { discardCards.clear(); }

void Bot::FindDiscardableCards() {
    clearDiscardCards();
    for (const BotCardGroup* g : groupedCards)
        if (g) addDiscardard(g->discardCard);
    // Entries for cards that have left the hand meanwhile cannot be thrown.
    std::erase_if(discardCards, [](const Ref<Card>& c) { return !c; });
    BotHelper::SortCards(discardCards);
}

Card* Bot::GetDiscadableCard() {
    using H = BotHelper;
    // Every rule passes over the value just taken from the waste pile.
    const CardValue* kept = takenFromWaste.get();
    auto mayGo = [kept](const Card* c) { return c && !(kept && c->cardValue->equals(*kept)); };
    std::erase_if(selectedCards, [](const Ref<Card>& c) { return !c; });
    if (selectedCards.size() == 1) {
        Card* c = selectedCards.front().get();
        clearSelectedCards();
        // A joker the placement put into a group was kept; only the one taken
        // to be thrown back (in no group) goes.
        const bool keptJoker = c && H::isJoker(c) && H::groupOf(c);
        if (mayGo(c) && !H::isPartOfMeld(c) && !H::isProtected(c) && !keptJoker) return c;
    }
    std::erase_if(discardCards, [](const Ref<Card>& c) { return !c; });
    H::SortCards(discardCards);

    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (mayGo(c) && H::hasDuplicateCards(*c->cardValue, cardsObj) && !H::isJoker(c) && !H::isPartOfMeld(c) &&
            !H::isProtected(c))
            return c;
    }
    for (auto it = discardCards.rbegin(); it != discardCards.rend(); ++it) {
        Card* c = it->get();
        if (mayGo(c) && !H::isJoker(c) && c->cardValue->rank >= 10 && !H::isProtected(c)) return c;
    }
    for (auto it = discardCards.rbegin(); it != discardCards.rend(); ++it) {
        Card* c = it->get();
        if (mayGo(c) && !H::isJoker(c) && !H::isProtected(c)) return c;
    }
    eng::Log::info("<color=red>Discarding Un Melded Card From Object</coloe>");
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); mayGo(c) && !H::isJoker(c) && !H::isPartOfMeld(c) && !H::isProtected(c)) return c;
    eng::Log::info("<color=red>Discarding Card From Possible Set </coloe>");
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); mayGo(c) && !H::isPartOfMeld(c) && !H::isJoker(c) && !H::canMakeSequence(c)) return c;
    eng::Log::info("<color=red>Discarding Card From Possible Sequence</coloe>");
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); mayGo(c) && !H::isPartOfMeld(c) && !H::isJoker(c)) return c;
    eng::Log::info("<color=red>Discarding Random Card From Object</coloe>");
    std::erase_if(cardsObj, [](const Ref<Card>& c) { return !c; });
    std::vector<Card*> any;
    for (const auto& r : cardsObj)
        if (mayGo(r.get())) any.push_back(r.get());
    if (any.empty())
        for (const auto& r : cardsObj) any.push_back(r.get());
    if (any.empty()) return nullptr;
    return any[static_cast<size_t>(eng::Random::range(0, static_cast<int>(any.size())))];
}

int Bot::findUnmeldedCards() {
    findAvailableJokers();
    std::vector<Card*>& L = groups_.cards;
    L.clear();
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && !BotHelper::isPartOfMeld(c) && !BotHelper::isJoker(c)) L.push_back(c);
    if (L.size() == 1 && availableJokers.size() >= 2) {
        for (const auto& j : availableJokers) L.push_back(j.get());
        createGroup(L);
    } else if (L.size() == 2 && canDiscardCard && availableJokers.size() >= 2) {
        L.erase(L.begin());
        for (const auto& j : availableJokers) L.push_back(j.get());
        createGroup(L);
    }
    return static_cast<int>(L.size());
}

void Bot::groupJokers() {
    std::vector<Card*>& J = groups_.cards;
    J.clear();
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && BotHelper::isJoker(c) && !BotHelper::isPartOfMeld(c)) J.push_back(c);
    if (J.empty()) return;
    for (BotCardGroup* g : groupedCards)
        if (g && (g->meld == Enums::Meld::SecondRun || g->meld == Enums::Meld::Set)) {
            g->addCards(J);
            return;
        }
    for (BotCardGroup* g : groupedCards)
        if (g && g->isMeld()) {
            g->addCards(J);
            return;
        }
}

bool Bot::canDeclare() {
    BoardManager* bm = BoardManager::instance;
    if (!bm || bm->currentTurn != playerID) return false;
    if (points == 0) return true;
    if (!canDiscardCard) return false;
    int loose = 0;
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && !BotHelper::isPartOfMeld(c) && !BotHelper::isJoker(c)) ++loose;
    return loose <= 1;
}

bool Bot::hasRequiredMelding() const {
    if (meldingCacheVersion_ != meldVersion_) {
        meldingCache_ = BotHelper::hasRequiredMelding(groupedCards);
        meldingCacheVersion_ = meldVersion_;
    }
    return meldingCache_;
}

void Bot::CalculatePoints() {
    points = 0;
    const bool melded = hasRequiredMelding();
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (!c || !c->cardValue) continue;
        if (melded && BotHelper::isPartOfMeld(c)) continue;
        points += c->cardValue->GetPoints();
    }
    points = meld::cappedPoints(points);
    if (eng::Text* t = pointsText.get()) t->text = std::to_string(points);
}

void Bot::RecountPoints() {
    const std::vector<BotCardGroup*> groups = groupedCards;
    for (BotCardGroup* grp : groups)
        if (grp) grp->UpdateGroup();
    CalculatePoints();
}

// ---------------------------------------------------------------- draw evaluation

bool Bot::isMakingSeq(const CardValue& cv) const { return BotHelper::isMakingSeq(cv, cardsObj); }

std::vector<CardValueRef> Bot::getMakingSeq(const CardValue& cv) const {
    return BotHelper::getMakingSeq(cv, cardsObj);
}

bool Bot::isMakingSeqWithJoker(const CardValue& cv) const {
    return !availableJokers.empty() && BotHelper::isMakingSeqWithJoker(cv, cardsObj);
}

bool Bot::isMakingSetWithJoker(const CardValue& cv) const {
    return !availableJokers.empty() && BotHelper::isMakingSetWithJoker(cv, cardsObj);
}

void Bot::PutInToGroup(Card* card) {
    if (!card || !card->cardValue) return;
    const CardValue& cv = *card->cardValue;
    eng::Log::info("Try To Fit Card In Groups");
    if (BotHelper::isRequired(cv, groupedCards)) {
        clearSelectedCards();
        for (BotCardGroup* g : groupedCards)
            if (g && g->isRequired(cv)) {
                // The group may empty itself meanwhile: the record stays
                // until the frame ends, as the list it was found in changes.
                g->addCard(card);
                g->CreatePureSequence();
                break;
            }
        UpdateRequiredCards();
        return;
    }
    if (BotHelper::hasDuplicateCards(cv, cardsObj)) {
        eng::Log::info("You can Discard this Card");
        createGroup();
    } else if (TryToMakeSeq(card)) {
        eng::Log::info("Pure Sequence Created");
    } else if (TryToMakeInitSeq(card)) {
        eng::Log::info("Initial Sequence Created");
    } else if (cv.isJoker()) {
        clearSelectedCards();
        addSelectedCards(card);
        createGroup();
        TryToMakeSeqWithJoker();
    } else {
        eng::Log::info("You can Discard this Card");
        createGroup();
    }
    UpdateRequiredCards();
}

bool Bot::TryToMakeSeq(Card* card) {
    const auto pair = getMakingSeq(*card->cardValue);
    if (pair.empty()) return false;
    std::vector<Ref<Card>> cards{Ref<Card>(card)};
    for (const auto& v : pair) {
        Card* c = BotHelper::firstWithValue(*v, cardsObj);
        if (!c) return false;
        cards.emplace_back(c);
    }
    eng::Log::info("<color=orange>Making Seq From Waste pile</color>");
    createGroup(cards);
    return true;
}

bool Bot::TryToMakeInitSeq(Card* card) {
    const CardValue& cv = *card->cardValue;
    for (const auto& r : cardsObj)
        if (Card* c = r.get(); c && c != card && c->cardValue->equals(cv)) return false;
    const auto [lo, hi] = BotHelper::neighbours(cv.rank);
    Card* n = nullptr;
    for (const auto& r : cardsObj) {
        Card* c = r.get();
        if (c && c->cardValue->suit == cv.suit && (c->cardValue->rank == lo || c->cardValue->rank == hi)) {
            n = c;
            break;
        }
    }
    if (!n) return false;
    eng::Log::info("Found Nearest Card");
    if (BotHelper::isPartOfMeld(n)) return false;
    eng::Log::info("Creating group with nearest cards");
    createGroup({Ref<Card>(n), Ref<Card>(card)});
    return true;
}

void Bot::TryToMakeSeqWithJoker() {
    findAvailableJokers();
    if (availableJokers.empty() || pureSeq == 0) return;
    if (std::erase_if(groupedCards, [](const BotCardGroup* g) { return !g; })) meldChanged();
    if (groupedCards.empty()) return;
    auto candidate = [](const BotCardGroup* g) { return !g->isMeld() && g->requiredJoker == 1; };
    BotCardGroup* best = groupedCards.front();
    for (size_t i = 1; i < groupedCards.size(); ++i) {
        BotCardGroup* h = groupedCards[i];
        if (!candidate(best))
            best = h;
        else if (candidate(h) && h->points > best->points)
            best = h;
    }
    if (best->isMeld()) return;
    const auto shownAt = std::find(groups_.shown.begin(), groups_.shown.end(), best) - groups_.shown.begin();
    if (eng::Log::wanted()) eng::Log::info("Adding Joker To group: " + std::to_string(shownAt));
    best->addCard(availableJokers.front().get());
}

// ---------------------------------------------------------------- turn

int Bot::drawChoiceRow(const CardValue& c) {
    if (BotHelper::isRequired(c, groupedCards)) return 1;
    if (BotHelper::isMakingSeq(c, cardsObj)) return 2;
    if (pureSeq > 0 && isMakingSeqWithJoker(c)) return 3;
    if (hasRequiredMelding() && isMakingSetWithJoker(c)) return 4;
    // Once a seat has left the round (a drop) only bots play on, and a joker
    // each of them took only to throw it back would never leave the pile:
    // then the joker is kept.
    const BoardManager* bm = BoardManager::instance;
    if (c.isJoker() && stakeOfTable() <= 100 && !(bm && bm->anySeatLeft())) return 5;
    if (c.isJoker()) return 6;
    return 7;
}

eng::Co Bot::TurnHandler() {
    Ref<Bot> self(this);
    eng::Log::info("Payer " + std::to_string(playerID) + "'s turn");
    setActive(turnStatus, true);
    canDrawCard = true;
    canDiscardCard = false;
    takenFromWaste = nullptr;

    // A named awaiter: the compiler mishandles a lambda temporary with a
    // non-trivial capture inside a co_await expression (destroys it twice).
    const eng::WaitUntil updated([self] { return !self || self->isUpdatedCards; });
    co_await updated;
    if (!self) co_return;
    isUpdatedCards = false;
    co_await DrawACard();
    if (!self) co_return;
    if (canDrawCard) {
        // Neither pile gave a card: nothing to place and nothing to throw.
        eng::Log::warning("Bot " + std::to_string(playerID) + " found no card to draw");
        setActive(turnStatus, false);
        isUpdatedCards = true;
        ChnageTurn();
        co_return;
    }

    co_await updated;
    if (!self) co_return;
    isUpdatedCards = false;
    CalculatePoints();
    if (points != 0) {
        co_await DiscardACard();
        if (!self) co_return;
        co_await updated;
        if (!self) co_return;
        isUpdatedCards = false;
    }
    endTurn();
}

void Bot::endTurn() {
    takenFromWaste = nullptr;
    if (canDeclare()) {
        eng::Log::info("Bot " + std::to_string(playerID) + " can Declare Game Now");
        OnDeclared();
        // A joker taken only to be thrown back lies in no group yet: it
        // joins a meld, as the unmelded jokers of a revealed hand do.
        const bool loose = std::any_of(cardsObj.begin(), cardsObj.end(),
                                       [](const Ref<Card>& c) { return c && !BotHelper::groupOf(c.get()); });
        if (declared && loose) groupJokers();
    }
    // A declared hand stays as it was declared: re-arranging it could break
    // a meld that the declaration counted.
    if (!declared) UpdateRequiredCards();
    setActive(turnStatus, false);
    if (!declared) CalculatePoints();
    ChnageTurn();
}

eng::Co Bot::DrawACard() {
    Ref<Bot> self(this);
    co_await eng::WaitForSeconds(kDrawWait);
    if (!self) co_return;
    Waste* w = Waste::instance;
    CardValueRef c = w ? w->getCardValue() : nullptr;
    if (!c) {
        OnDrawFromStockPile();
    } else {
        const std::string text = std::to_string(c->rank) + " of " + std::to_string(c->suit) + "</color>";
        switch (drawChoiceRow(*c)) {
            case 1: OnDrawFromWastePile(); break;
            case 2:
            case 3:
                eng::Log::info("<color=green>This Card Can Make Seq: " + text);
                OnDrawFromWastePile();
                break;
            case 4:
                eng::Log::info("<color=green>This Card Can Make Set: " + text);
                OnDrawFromWastePile();
                break;
            case 5: DrawFromWastePileAndThrow(); break;
            case 6: OnDrawFromWastePile(); break;
            default: OnDrawFromStockPile(); break;
        }
    }
    // A pile that gave nothing: the other one is tried before giving up
    // (each call does nothing once a card has been taken).
    OnDrawFromWastePile();
    OnDrawFromStockPile();
}

void Bot::OnDrawFromWastePile() { takeWasteCard(false); }

void Bot::DrawFromWastePileAndThrow() { takeWasteCard(true); }

// Takes the top waste card into the hand, or (throwBack) only to throw it
// away again in this turn.
void Bot::takeWasteCard(bool throwBack) {
    if (!canDrawCard) return;
    Waste* w = Waste::instance;
    CardValueRef c = w ? w->drawCard(playerID) : nullptr;
    if (c) {
        if (!throwBack) takenFromWaste = c;
        if (throwBack)
            startCoroutine(DrawAndThrowCard(c, w->wastePileTransform));
        else
            startCoroutine(DrawCard(c, w->wastePileTransform));
        canDrawCard = false;
        canDiscardCard = true;
    } else {
        canDrawCard = true;
        canDiscardCard = false;
    }
}

void Bot::OnDrawFromStockPile() {
    if (!canDrawCard) return;
    Stock* s = Stock::instance;
    CardValueRef c = s ? s->drawCard(playerID) : nullptr;
    if (c) {
        Ref<GameObject> from = s->stock;
        if (c->isJoker() && stakeOfTable() <= 10)
            startCoroutine(DrawAndThrowCard(c, from));
        else
            startCoroutine(DrawCard(c, from));
        canDrawCard = false;
        canDiscardCard = true;
    } else {
        canDrawCard = true;
        canDiscardCard = false;
    }
}

// Creates the flying card for a drawn value on the pile it comes from.
static Card* spawnDrawnCard(const CardValueRef& cv, GameObject* from) {
    Dealer* d = Dealer::instance;
    if (!d || !d->cardPrefab) return nullptr;
    GameObject* g = GameObject::instantiate(*d->cardPrefab, from);
    g->localPosition = {};
    Card* c = g->getComponent<Card>();
    if (!c) return nullptr;
    c->cardValue = cv;
    c->setClickable(true);
    c->setDraggable(false);
    return c;
}

eng::Co Bot::DrawCard(CardValueRef cv, Ref<GameObject> from) {
    Ref<Bot> self(this);
    clearSelectedCards();
    Ref<Card> card = spawnDrawnCard(cv, from.get());
    if (!card) {
        eng::Log::error("Bot " + std::to_string(playerID) + " could not make the drawn card");
        co_return;
    }
    playSound(Enums::Sound::CardPull);
    co_await showAnimation(card, handCard);
    if (!self || !card) co_return;
    addCard(card.get());
    ShowCards();
    PutInToGroup(card.get());
    if (eng::Image* img = card ? card->card_image.get() : nullptr) img->color = eng::Color::cyan();
    co_await eng::WaitForSeconds(kDrawWait);
    if (!card) co_return;
    if (eng::Image* img = card->card_image.get()) img->color = eng::Color::white();
}

eng::Co Bot::DrawAndThrowCard(CardValueRef cv, Ref<GameObject> from) {
    Ref<Bot> self(this);
    clearSelectedCards();
    Ref<Card> card = spawnDrawnCard(cv, from.get());
    if (!card) co_return;
    playSound(Enums::Sound::CardPull);
    co_await showAnimation(card, handCard);
    if (!self || !card) co_return;
    addCard(card.get());
    ShowCards();
    addSelectedCards(card.get());
    isUpdatedCards = true;
}

eng::Co Bot::DiscardACard() {
    Ref<Bot> self(this);
    co_await eng::WaitForSeconds(kDrawWait);
    if (!self) co_return;
    if (discardCards.empty()) eng::Log::info("<color=red>No More Discardable Cards</color>");
    addSelectedCards(GetDiscadableCard());
    OnDiscardCard();
}

void Bot::OnDiscardCard() {
    if (!canDiscardCard) return;
    std::erase_if(selectedCards, [](const Ref<Card>& c) { return !c; });
    if (selectedCards.size() != 1) {
        eng::Log::error("Multiple Cards Are Selected for Discarding");
        return;
    }
    canDiscardCard = false;
    startCoroutine(discardCard(selectedCards.front()));
}

eng::Co Bot::discardCard(Ref<Card> g) {
    Ref<Bot> self(this);
    playSound(Enums::Sound::CardPut);
    Waste* w = Waste::instance;
    // No ?: inside the co_await: the compiler destroys such a temporary twice.
    Ref<GameObject> pile;
    if (w) pile = w->wastePileTransform;
    co_await showAnimation(g, pile);
    if (!self) co_return;
    clearSelectedCards();
    if (Card* c = g.get()) {
        if ((w = Waste::instance)) w->throwCard(c->cardValue, playerID);
        removeCard(c);
    }
    flushLayout();
    UpdateRequiredCards();
}

eng::Co Bot::showAnimation(Ref<Card> g, Ref<GameObject> end) {
    GameObject* e = end.get();
    Card* c = g.get();
    if (!c) co_return;
    const eng::Vec3 p = e ? e->position() : c->go().position();
    c->go().localPosition = {};
    Waste* w = Waste::instance;
    const bool toWaste = e && w && e == w->wastePileTransform.get();
    if (toWaste) {
        c->go().setParent(gameObject(), false);
        c->go().localPosition = {};
        c->go().setParent(e, true);
    }
    Ref<GameObject> obj = c->gameObject();
    co_await flyTo(obj, p, kFlightSeconds);
    if (!g || !end) co_return;
    if (end == handCard) {
        g->go().setParent(end.get(), false);
        g->go().localScale = {1, 1, 1};
    }
}

void Bot::ChnageTurn() {
    canDrawCard = false;
    canDiscardCard = false;
    if (BoardManager* bm = BoardManager::instance) bm->ChangeTurn();
}

// ---------------------------------------------------------------- round end

void Bot::OnDeclared() {
    BoardManager* bm = BoardManager::instance;
    if (!bm || bm->isDecalred) return;
    bm->SeatDeclared(playerID);
    std::vector<std::vector<CardValue>> groups;
    for (const BotCardGroup* g : groupedCards)
        if (g && !g->isRemoved() && !g->group.empty()) {
            auto& out = groups.emplace_back();
            for (const CardValueRef& v : g->values()) out.push_back(*v);
        }
    bm->play(rules::Move::declare(playerID, std::move(groups)));
    declared = true;
    points = 0;  // the winner owes nothing
    if (eng::Text* t = pointsText.get()) t->text = "0";
    ShowDeclareAnimation();
}

void Bot::DeclaredGame() {
    if (declared) return;
    groupJokers();
    declared = true;
    ShowDeclareAnimation();
}

void Bot::ShowDeclareAnimation() {
    BoardManager* bm = BoardManager::instance;
    GameObject* badge = bm ? bm->showDeclareBadge(gameObject()) : nullptr;
    if (!badge) return;
    eng::Vec3 target = badge->position();
    if (GameObject* canvas = GameObject::find("Canvas")) target = canvas->position();
    startCoroutine(flyTo(badge->ref(), target, 0.8f));
}

void Bot::requiredReferences(eng::RequiredRefs& r) {
    r("pointsText", pointsText)("playerNameText", playerNameText)("playerImage", playerImage);
    r("turnStatus", turnStatus)("groupPrefab", groupPrefab)("handCard", handCard);
}
