#include "table/StateDump.h"

#include <fstream>

#include "bots/Bot.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "human/CardGroup.h"
#include "human/User.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/CardModel.h"
#include "table/CardText.h"
#include "table/Dealer.h"
#include "table/Stock.h"
#include "table/Waste.h"

namespace tablestate {

namespace {

eng::Json cardsOf(const std::vector<eng::Ref<Card>>& cards) {
    eng::Json out = eng::Json::array();
    for (const auto& r : cards)
        if (const Card* c = r.get(); c && c->cardValue) out.push_back(cardToString(*c->cardValue));
    return out;
}

// The groups of a hand container in display order: every child object that
// holds cards, with its cards in display order.
eng::Json groupsUnder(const eng::GameObject* hand) {
    eng::Json out = eng::Json::array();
    if (!hand) return out;
    for (const auto& ch : hand->children()) {
        if (ch->destroyed() || !ch->activeSelf() || ch->getComponent<Card>()) continue;
        eng::Json g = eng::Json::array();
        for (const auto& cc : ch->children())
            if (const Card* c = cc->getComponent<Card>(); c && c->cardValue && !cc->destroyed())
                g.push_back(cardToString(*c->cardValue));
        if (!g.empty()) out.push_back(std::move(g));
    }
    return out;
}

}  // namespace

eng::Json dump() {
    eng::Json j = eng::Json::object();
    BoardManager* bm = BoardManager::instance;
    j["currentTurn"] = bm ? bm->currentTurn : 0;
    j["isDecalred"] = bm ? bm->isDecalred : false;
    j["winner"] = bm ? bm->winner : 0;
    Dealer* d = Dealer::instance;
    const Card* jk = d ? d->joker.get() : nullptr;
    j["joker"] = jk && jk->cardValue ? eng::Json(cardToString(*jk->cardValue)) : eng::Json(nullptr);
    j["stock"] = d && d->deck ? d->deck->getDeckCount() : 0;
    eng::Json waste = eng::Json::array();
    if (Waste* w = Waste::instance)
        for (const auto& v : w->wastePile)
            if (v) waste.push_back(cardToString(*v));
    j["waste"] = std::move(waste);

    eng::Json seats = eng::Json::array();
    if (bm) {
        for (size_t i = 0; i < bm->Players.size(); ++i) {
            eng::GameObject* g = bm->Players[i].get();
            if (!g) continue;
            eng::Json s = eng::Json::object();
            s["seat"] = static_cast<int>(i) + 1;
            if (const User* u = g->getComponent<User>()) {
                s["kind"] = "human";
                s["name"] = u->userName ? u->userName->text : std::string();
                s["hand"] = cardsOf(u->cardsObj);
                eng::Json groups = eng::Json::array();
                for (const auto& gr : u->groupedCards)
                    if (const CardGroup* cg = gr.get(); cg && !cg->group.empty()) {
                        // Display order: the group's card children as shown.
                        eng::Json one = eng::Json::array();
                        for (const auto& cc : cg->go().children())
                            if (const Card* c = cc->getComponent<Card>(); c && c->cardValue && !cc->destroyed())
                                one.push_back(cardToString(*c->cardValue));
                        groups.push_back(std::move(one));
                    }
                s["groups"] = std::move(groups);
                s["points"] = u->points;
                s["declared"] = u->declared;
            } else if (const Bot* b = g->getComponent<Bot>()) {
                s["kind"] = "bot";
                s["name"] = b->playerName;
                s["hand"] = cardsOf(b->cardsObj);
                s["groups"] = groupsUnder(b->handCard.get());
                s["points"] = b->points;
                s["declared"] = b->declared;
            } else {
                continue;
            }
            seats.push_back(std::move(s));
        }
    }
    j["seats"] = std::move(seats);
    j["look"] = look();
    return j;
}

eng::Json look() {
    auto pictureOf = [](const eng::GameObject* g) -> eng::Json {
        const eng::Image* img = g ? g->getComponent<eng::Image>() : nullptr;
        if (!img || !img->sprite) return nullptr;
        return img->sprite->name;
    };
    auto tagged = [](const char* tag) -> eng::GameObject* {
        auto all = eng::GameObject::findGameObjectsWithTag(tag);
        return all.empty() ? nullptr : all.front();
    };
    eng::Json j = eng::Json::object();
    // The face set: the name of the set's first face (as "face2_Club_2").
    const CardModel* cm = CardModel::instance;
    j["cardFace"] = cm && !cm->cardFaces.empty() && cm->cardFaces.front() ? eng::Json(cm->cardFaces.front()->name)
                                                                           : eng::Json(nullptr);
    j["cardBack"] = pictureOf(Stock::instance ? Stock::instance->stock.get() : nullptr);
    j["background"] = pictureOf(tagged("Background"));
    j["table"] = pictureOf(tagged("Table"));
    return j;
}

bool writeFile(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        eng::Log::error("The table state could not be written to '" + path + "'");
        return false;
    }
    out << eng::toJsonText(dump()) << "\n";
    out.close();
    if (!out) {
        eng::Log::error("The table state could not be written to '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace tablestate
