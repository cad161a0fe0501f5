/*
 * Gathers the running table into one JSON object and can write it to a file. dump() reads the
 * turn, joker, stock, waste and seats from the table's singletons, going through the Seat
 * interface for hands, and appends look(), which reports pictures by sprite name. Each singleton
 * is tested first, so a dump taken without a table still has its full set of keys, filled with
 * zeros, nulls or empty lists.
 */
#include "table/StateDump.h"


#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "rules/CardText.h"
#include "table/BoardManager.h"
#include "table/Card.h"
#include "table/CardModel.h"
#include "table/Dealer.h"
#include "table/Seat.h"
#include "table/Stock.h"
#include "table/Waste.h"

namespace tablestate {

namespace {

// Skips references whose card is gone and cards without a value, so the result can be shorter than
// the list passed in.
eng::Json cardsOf(const std::vector<eng::Ref<Card>>& cards) {
    eng::Json out = eng::Json::array();
    for (const auto& r : cards)
        if (const Card* c = r.get(); c && c->cardValue) out.push_back(cardToString(*c->cardValue));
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
    // Both arms are made eng::Json so that a missing joker becomes a JSON null; a bare nullptr
    // beside a std::string would not.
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
            const Seat* seat = g ? g->getComponent<Seat>() : nullptr;
            // The number comes from the position in Players, so a skipped entry leaves a gap
            // instead of renumbering the rest: with the second entry unusable, the dump lists
            // seats 1 and 3.
            if (!seat) continue;
            eng::Json s = eng::Json::object();
            s["seat"] = static_cast<int>(i) + 1;
            s["kind"] = seat->playedByPerson() ? "human" : "bot";
            s["name"] = seat->seatName();
            s["hand"] = cardsOf(seat->handCards());
            eng::Json groups = eng::Json::array();
            for (const auto& group : seat->shownGroups()) {
                eng::Json one = eng::Json::array();
                for (const Card* c : group) one.push_back(cardToString(*c->cardValue));
                groups.push_back(std::move(one));
            }
            s["groups"] = std::move(groups);
            s["points"] = seat->handPoints();
            s["declared"] = seat->isDeclared();
            seats.push_back(std::move(s));
        }
    }
    j["seats"] = std::move(seats);
    j["look"] = look();
    return j;
}

eng::Json look() {
    // A missing object, image or sprite all end as JSON null, so a reader can't tell them apart.
    auto pictureOf = [](const eng::GameObject* g) -> eng::Json {
        const eng::Image* img = g ? g->getComponent<eng::Image>() : nullptr;
        if (!img || !img->sprite) return nullptr;
        return img->sprite->name;
    };
    // When several objects carry the tag, the first one found is reported.
    auto tagged = [](const char* tag) -> eng::GameObject* {
        auto all = eng::GameObject::findGameObjectsWithTag(tag);
        return all.empty() ? nullptr : all.front();
    };
    eng::Json j = eng::Json::object();
    // The face set: the name of the set's first face (as "face2_Club_2").
    const CardModel* cm = CardModel::instance;
    j["cardFace"] = cm && !cm->cardFaces.empty() && cm->cardFaces.front() ? eng::Json(cm->cardFaces.front()->name)
                                                                           : eng::Json(nullptr);
    // Read from the picture on show, not from the card model, so until Stock has put the themed
    // back on it this names the sprite it was built with.
    j["cardBack"] = pictureOf(Stock::instance ? Stock::instance->stock.get() : nullptr);
    j["background"] = pictureOf(tagged("Background"));
    j["table"] = pictureOf(tagged("Table"));
    return j;
}

bool writeFile(const std::string& path) {
    std::string why;
    // The text ends with a newline. The reason for a failure goes to the log, as the caller
    // receives only false.
    if (!eng::writeFileAtomically(path, eng::toJsonText(dump()) + "\n", &why)) {
        eng::Log::error("The table state could not be written to '" + path + "': " + why);
        return false;
    }
    return true;
}

}  // namespace tablestate
