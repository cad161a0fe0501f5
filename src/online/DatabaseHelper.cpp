#include "online/DatabaseHelper.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "platform/Settings.h"
#include "platform/SocialSdk.h"

namespace {

// The log text of a failed request: the transport's reason, and the body the
// server sent with an error status.
std::string failureText(const eng::HttpResponse& r) {
    // The body is cut to 200 bytes so that a long error page cannot flood the log.
    std::string text = r.error.empty() ? "no answer" : r.error;
    if (!r.body.empty()) text += ": " + r.body.substr(0, 200);
    return text;
}

}  // namespace

std::string DatabaseHelper::SERVER() {
    std::string base = platform::backendUrl();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/plumdropv1";
}
std::string DatabaseHelper::ADDPLAYER() { return SERVER() + "/gameaddplayer"; }
std::string DatabaseHelper::GETPLAYER() { return SERVER() + "/gamegetplayer"; }
std::string DatabaseHelper::UPDATEPLAYER() { return SERVER() + "/gameupdateplayer"; }

// Takes a snapshot: prefs changed after this call do not reach a request already started with the
// record.
PlayerData PlayerData::fromPrefs() {
    PlayerData p;
    p.NAME = eng::Prefs::getString("playerName");
    p.FBID = eng::Prefs::getString("fbID");
    p.EMAIL = eng::Prefs::getString("email");
    return p;
}

std::string PlayerData::toJson() const {
    // The ordered type keeps the members in the order they are assigned here; the plain JSON type
    // would sort them by name.
    nlohmann::ordered_json j;
    j["GAME"] = GAME;
    j["NAME"] = NAME;
    j["FBID"] = FBID;
    j["EMAIL"] = EMAIL;
    // With the replace handler, invalid UTF-8 in a name becomes a replacement character; the
    // default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string getPlayerBody(const std::string& fbid) { return eng::toJsonText(eng::Json{{"FBID", fbid}}); }

eng::HttpHeaders recordHeaders() {
    eng::HttpHeaders h{{"Content-Type", "application/json"}};
    const std::string token = platform::socialSdk().accessToken();
    if (!token.empty()) h.emplace_back("Authorization", "Bearer " + token);
    return h;
}

eng::Co postJson(std::string url, std::string body, std::shared_ptr<eng::HttpResponse> out) {
    auto answered = std::make_shared<bool>(false);
    eng::Http::post(url, std::move(body), recordHeaders(),
                    [out, answered](const eng::HttpResponse& r) {
                        *out = r;
                        *answered = true;
                    });
    // Named first: g++ 12 destroys a temporary with a non-trivial destructor
    // inside a co_await expression twice.
    eng::WaitUntil wait([answered] { return *answered; });
    co_await wait;
}

namespace {

// Posts a player's record; the answer lands in out and is logged (a failure
// as an error, an answer as its "Result").
eng::Co postPlayer(std::string url, PlayerData player, std::shared_ptr<eng::HttpResponse> out) {
    auto post = postJson(std::move(url), player.toJson(), out);
    co_await std::move(post);
    if (!out->ok)
        eng::Log::error(failureText(*out));
    else
        eng::Log::info("Result: " + out->body);
}

}  // namespace

// ---- add ----

void AddDataHelper::AddNewPlayer() {
    eng::Log::info("<color=green> AddNewPlayer: is called  </color>");
    startCoroutine(AddNewPlayer(DatabaseHelper::ADDPLAYER(), PlayerData::fromPrefs()));
}

eng::Co AddDataHelper::AddNewPlayer(std::string url, PlayerData playerInstance) {
    auto r = std::make_shared<eng::HttpResponse>();
    auto post = postPlayer(url, playerInstance, r);
    co_await std::move(post);
    // postPlayer has already logged the failure.
    if (!r->ok) co_return;
    // A successful request can still carry the server's own verdict as plain text, so the body is
    // compared after the status.
    if (r->body == "Exist")
        eng::Log::info("Updating User");
    else if (r->body == "Error")
        eng::Log::error("The player was not registered: the server reported an internal error");
    else
        eng::Log::info("User Registered");
}

// ---- get ----

void GetDataHelper::GetPlayerAllData(const std::string& fb_id) {
    eng::Log::info("<color=green> GetPlayerAllData : is called  </color>");
    startCoroutine(getPlayerAllData(DatabaseHelper::GETPLAYER(), fb_id));
}

eng::Co GetDataHelper::getPlayerAllData(std::string url, std::string fb_id) {
    auto r = std::make_shared<eng::HttpResponse>();
    auto post = postJson(url, getPlayerBody(fb_id), r);
    co_await std::move(post);
    if (!r->ok) {
        eng::Log::error(failureText(*r));
        // The failure text above already includes the body; this adds the readable meaning of the
        // bare word "Error".
        if (r->body == "Error") eng::Log::error("Ther was internal server error !!!");
        co_return;
    }
    // A successful but empty answer ends quietly, before the parser would see it.
    if (r->body.empty()) co_return;
    eng::Log::info("Got PLayer All Data" + r->body);
    // The same word can come with a success status, so it is tested here too, before parsing.
    if (r->body == "Error") {
        eng::Log::error("Ther was internal server error !!!");
        co_return;
    }
    // The parsed records are only checked for being an array and logged again as JSON text.
    auto records = eng::parseJson(r->body, "the player records");
    if (!records || !records->is_array()) {
        eng::Log::warning("The player records are not a JSON array");
        co_return;
    }
    eng::Log::info(eng::toJsonText(*records));
}

// ---- update ----

void UpdateDataHelper::UpdatePlayer() {
    eng::Log::info("<color=green> UpdatePlayer: is called  </color>");
    startCoroutine(UpdatePlayer(DatabaseHelper::UPDATEPLAYER(), PlayerData::fromPrefs()));
}

eng::Co UpdateDataHelper::UpdatePlayer(std::string url, PlayerData playerInstance) {
    auto r = std::make_shared<eng::HttpResponse>();
    // The answer needs no further handling here, since postPlayer logs both success and failure.
    auto post = postPlayer(url, playerInstance, r);
    co_await std::move(post);
}
