/*
 * Serves a small graph-style HTTP interface over accounts read from a JSON file. install()
 * registers the routes; ahead of them a hook reloads a changed file and records the request, then
 * the handler works out the caller from its token and answers from state_. load() swaps in a whole
 * new State, while tokens_ and joined_ live outside it and outlast a reload. Requests run on
 * several threads, so m_ guards this shared data; callerOf(), makeRoom(), usesGame() and
 * handleObject() expect it to be held already.
 */
#include "SocialGraph.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <tuple>
#include <random>
#include <sstream>

#include "DataFile.h"
#include "MoreGamesService.h"
#include "ServerLog.h"
#include "ServerPictures.h"
#include "engine/Json.h"

namespace rserver {

namespace {

using Json = nlohmann::ordered_json;

// Bounds both the recorded requests and the game requests; at the limit the oldest entry makes way
// for the new one.
constexpr size_t kMaxRecorded = 5000;
// Permissions outside this set are answered as declined at login. Of those inside it, only "email"
// changes what a token may read.
const std::set<std::string> kKnownPermissions = {"public_profile", "email", "user_friends"};

// The replace handler matters: names and ids can carry bytes that are not valid UTF-8, and the
// library's default handler would throw on them while the answer is being written.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The HTTP status and the code inside the body are separate numbers; callers pass both.
void graphError(httplib::Response& res, int status, const std::string& message, const std::string& type, int code) {
    res.status = status;
    res.set_content(dump({{"error", {{"message", message}, {"type", type}, {"code", code}}}}), "application/json");
}

// What the graph says to a request whose token is missing or no good.
void refuseToken(httplib::Response& res, bool missing, bool expired) {
    // A missing token is told apart from a bad one by its message and code, and an expired one
    // shares the code of an unknown one but has its own message.
    if (missing)
        return graphError(res, 400, "An active access token must be used to query information about the current user.",
                          "OAuthException", 2500);
    graphError(res, 400,
               expired ? "Error validating access token: Session has expired." : "Invalid OAuth access token.",
               "OAuthException", 190);
}

// A JSON body must say so; false after answering 415.
bool jsonBody(const httplib::Request& req, httplib::Response& res) {
    std::string type = req.get_header_value("Content-Type");
    // Parameters are cut off and case is ignored, so "Application/JSON; charset=utf-8" passes.
    // Without a ';' find gives npos and the whole text is kept.
    type = type.substr(0, type.find(';'));
    while (!type.empty() && type.back() == ' ') type.pop_back();
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == "application/json") return true;
    graphError(res, 415, "The body must be sent as application/json.", "OAuthException", 1);
    return false;
}

// Compares without stopping at the first difference; an empty secret
// matches nothing.
bool sameSecret(const std::string& given, const std::string& secret) {
    // This test also keeps the modulo below from dividing by zero.
    if (secret.empty()) return false;
    // The length has to count on its own because the index into secret wraps around: "abcabc"
    // against "abc" shows no differing byte, yet must not match.
    unsigned char diff = given.size() == secret.size() ? 0 : 1;
    for (size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ secret[i % secret.size()]);
    return diff == 0;
}

// Forty hexadecimal characters, each from its own draw. The result is not checked against the
// tokens already in the table.
std::string newToken() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 40; ++i) t += hex[rd() % 16];
    return t;
}

// "id,name,email" -> {"id","name","email"}; empty gives the default pair.
std::vector<std::string> fieldsOf(const httplib::Request& req) {
    std::vector<std::string> out;
    std::string all = req.has_param("fields") ? req.get_param_value("fields") : "";
    std::stringstream ss(all);
    // Empty pieces are skipped, so "id,,name" gives two fields. Spaces are kept, so "id, name"
    // asks for " name", which handleObject() refuses as unknown.
    for (std::string f; std::getline(ss, f, ',');)
        if (!f.empty()) out.push_back(f);
    if (out.empty()) out = {"id", "name"};
    return out;
}

// A request body read through the game's one JSON entry, with its limits;
// a discarded value when it is not JSON within them.
Json bodyJson(const std::string& body, std::string_view what) {
    // The text is parsed twice: first by the game's reader, which applies the limits, then into
    // the ordered type used here. The false in the second call turns an error into a discarded
    // value instead of an exception, so callers test is_discarded() first.
    if (!eng::parseJson(body, what)) return Json(Json::value_t::discarded);
    return Json::parse(body, nullptr, false);
}

// Ids may be anything in the file except what would break a path.
bool usableId(const std::string& id) {
    // The routes take an id as one path segment, so a slash, a query or fragment mark, a percent
    // sign or white space would make the account unreachable or ambiguous.
    return !id.empty() && id.size() <= 64 && id.find_first_of("/?#% \t\r\n") == std::string::npos;
}

}  // namespace

SocialGraph::SocialGraph(std::filesystem::path dataFile, Options options)
    : file_(std::move(dataFile)), options_(std::move(options)) {
    // makeRoom() removes tokens while a count is at or above its limit. With a limit of 0 that
    // would hold even for an empty table, and it would erase the end iterator; at least 1 lets the
    // loops stop.
    options_.tokensPerAccount = std::max<size_t>(1, options_.tokensPerAccount);
    options_.maxTokens = std::max<size_t>(1, options_.maxTokens);
}

// Builds the new State on the side and moves it to out only at the end, so a failure at any
// account leaves out as it was and sets error.
bool SocialGraph::parse(const std::string& text, State& out, std::string& error) {
    const auto parsed = eng::parseJson(text, "the accounts file");
    if (!parsed || !parsed->is_object() || !parsed->contains("accounts") || !(*parsed)["accounts"].is_array()) {
        error = "not a JSON object with an array \"accounts\"";
        return false;
    }
    State s;
    std::map<std::string, std::set<std::string>> friends;
    for (const auto& a : (*parsed)["accounts"]) {
        if (!a.is_object() || !a.contains("id") || !a["id"].is_string() || !a.contains("name") ||
            !a["name"].is_string()) {
            error = "an account without the text members \"id\" and \"name\"";
            return false;
        }
        SocialAccount acc;
        acc.id = a["id"].get<std::string>();
        if (!usableId(acc.id)) {
            // The id is passed through printable() because it has just failed the test and may
            // hold control characters that would break the log line.
            error = "the account id \"" + printable(acc.id) + "\" cannot be part of a path";
            return false;
        }
        if (s.accounts.count(acc.id)) {
            error = "the account id \"" + acc.id + "\" is listed twice";
            return false;
        }
        acc.name = a["name"].get<std::string>();
        // An email or uses_game of the wrong type is passed over and the default stays, unlike a
        // bad password, which rejects the whole file.
        if (a.contains("email") && a["email"].is_string()) acc.email = a["email"].get<std::string>();
        // Leaving the password out is allowed: the account is listed and can be a friend, but
        // /login refuses it.
        if (a.contains("password")) {
            if (!a["password"].is_string() || a["password"].get<std::string>().empty()) {
                error = "the password of the account \"" + acc.id + "\" is not a non-empty text";
                return false;
            }
            acc.password = a["password"].get<std::string>();
        }
        if (a.contains("uses_game") && a["uses_game"].is_boolean()) acc.usesGame = a["uses_game"].get<bool>();
        if (a.contains("friends") && a["friends"].is_array())
            for (const auto& f : a["friends"])
                if (f.is_string() && f.get<std::string>() != acc.id) {
                    // Friendship is made mutual: if "a" lists "b" and "b" lists nobody, both end
                    // up with each other. The sets absorb pairs that are listed from both sides,
                    // and an account's own id is skipped.
                    friends[acc.id].insert(f.get<std::string>());
                    friends[f.get<std::string>()].insert(acc.id);
                }
        s.order.push_back(acc.id);
        s.accounts.emplace(acc.id, std::move(acc));
    }
    // Friends in file order, unknown ids dropped.
    for (auto& [id, acc] : s.accounts)
        for (const std::string& other : s.order)
            if (friends[id].count(other)) acc.friends.push_back(other);
    // From here on every id in a friends list is also a key of accounts, which lets the handlers
    // look friends up with at().
    out = std::move(s);
    return true;
}

bool SocialGraph::load(std::string& error) {
    std::error_code ec;
    // The time is taken before the text is read. If the file changes in between, the stored time
    // is the older one and the next request reads the file again; the other order could miss that
    // change.
    const auto stamp = std::filesystem::last_write_time(file_, ec);
    const auto text = readDataFile(file_, kMaxSocialFile, error);
    if (!text) return false;
    State s;
    if (!parse(*text, s, error)) {
        error = file_.string() + ": " + error;
        return false;
    }
    // Reading and parsing happen before the lock, so requests wait only for the swap. A file that
    // fails leaves the earlier accounts in use.
    std::lock_guard lock(m_);
    state_ = std::move(s);
    loadedTime_ = stamp;
    return true;
}

void SocialGraph::reloadIfChanged() {
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(file_, ec);
    {
        std::lock_guard lock(m_);
        // A file whose time cannot be read, for instance because it is gone for a moment, counts
        // as unchanged, and the accounts stay.
        if (ec || stamp == loadedTime_) return;
        // Setting the time under the same lock also means that of several requests arriving
        // together only one does the reload. The block ends before load(), which takes the lock
        // itself.
        loadedTime_ = stamp;  // a bad file is reported once per change
    }
    std::string error;
    if (load(error))
        logLine("social: reloaded " + file_.string());
    else
        logLine("social: kept the accounts read before: " + error);
}

std::string SocialGraph::tokenOf(const httplib::Request& req) {
    const std::string auth = req.get_header_value("Authorization");
    // The header wins over the access_token parameter. The prefix is matched exactly, so "bearer "
    // in lower case is not taken as a token and the parameter is tried instead.
    if (auth.rfind("Bearer ", 0) == 0) return auth.substr(7);
    if (req.has_param("access_token")) return req.get_param_value("access_token");
    return "";
}

// Needs m_ held, since it reads tokens_ and may erase from it. The result holds copies of the user
// and the email right, so it stays usable after the token is gone.
SocialGraph::Caller SocialGraph::callerOf(const httplib::Request& req, bool dropExpired) {
    Caller c;
    const std::string token = tokenOf(req);
    if (token.empty()) return c;
    auto it = tokens_.find(token);
    if (it == tokens_.end()) {
        c.state = TokenState::Unknown;
        return c;
    }
    // A token is already expired at the very moment it runs out.
    if (it->second.expires <= now()) {
        // Once the entry is erased, a later request with the same token is Unknown rather than
        // Expired.
        if (dropExpired) tokens_.erase(it);
        c.state = TokenState::Expired;
        return c;
    }
    c.state = TokenState::Valid;
    c.user = it->second.user;
    c.email = it->second.email;
    return c;
}

// Called with m_ held and before the new token is inserted. Afterwards the account has fewer than
// tokensPerAccount tokens and the table fewer than maxTokens, so one insertion keeps within both
// limits.
void SocialGraph::makeRoom(const std::string& user) {
    // Expired tokens go at every login; then the account's own oldest, and
    // (the table full) the ones that expire first.
    const auto t = now();
    for (auto it = tokens_.begin(); it != tokens_.end();)
        it = it->second.expires <= t ? tokens_.erase(it) : std::next(it);
    // Finds the token that expires first, among one account's or, given nullptr, in the whole
    // table, and counts the ones it looked at. The serial number breaks ties, so with equal expiry
    // the earlier login goes.
    auto first = [this](const std::string* of) {
        auto best = tokens_.end();
        size_t count = 0;
        for (auto it = tokens_.begin(); it != tokens_.end(); ++it) {
            if (of && it->second.user != *of) continue;
            ++count;
            if (best == tokens_.end() || std::tie(it->second.expires, it->second.serial) <
                                             std::tie(best->second.expires, best->second.serial))
                best = it;
        }
        return std::make_pair(best, count);
    };
    // Each round searches again, because the erased iterator is no longer usable. With a limit of
    // 2 and two tokens held, one is erased, n becomes 1 and the loop ends.
    for (auto [it, n] = first(&user); n >= options_.tokensPerAccount; std::tie(it, n) = first(&user))
        tokens_.erase(it);
    while (tokens_.size() >= options_.maxTokens) tokens_.erase(first(nullptr).first);
}

// Expired tokens are included until a login or their own next use removes them.
size_t SocialGraph::tokenCount() const {
    std::lock_guard lock(m_);
    return tokens_.size();
}

// True when the file says so or when the account has logged in here. joined_ is not part of the
// file's State, so a login still counts after a reload.
bool SocialGraph::usesGame(const SocialAccount& a) const { return a.usesGame || joined_.count(a.id); }

void SocialGraph::record(const httplib::Request& req) {
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    for (const auto& [k, v] : req.params) {
        // The token is left out because the query is stored and later shown by /__requests; the
        // user it belongs to is recorded instead.
        if (k == "access_token") continue;
        r.query += (r.query.empty() ? "" : "&") + k + "=" + v;
    }
    std::lock_guard lock(m_);
    // Passing false keeps an expired token in the table. This runs before the route's handler,
    // which would otherwise find the token gone and call it invalid instead of expired.
    r.user = callerOf(req, false).user;
    if (requests_.size() >= kMaxRecorded) requests_.erase(requests_.begin());
    requests_.push_back(std::move(r));
}

// Returns a copy made under the lock, so the caller can walk through it while new requests are
// being recorded.
std::vector<RecordedRequest> SocialGraph::requests() const {
    std::lock_guard lock(m_);
    return requests_;
}

std::vector<AppRequest> SocialGraph::appRequests() const {
    std::lock_guard lock(m_);
    return appRequests_;
}

// Answers for one account with the fields asked for. Both callers hold m_ and have checked that
// the token is valid; caller decides which private fields are shown.
void SocialGraph::handleObject(const std::string& id, const Caller& caller, const httplib::Request& req,
                               httplib::Response& res) {
    const std::string& user = caller.user;
    auto it = state_.accounts.find(id);
    if (it == state_.accounts.end())
        return graphError(res, 404,
                          "Unsupported get request. Object with ID '" + printable(id) + "' does not exist.",
                          "GraphMethodException", 100);
    const SocialAccount& a = it->second;
    Json out = Json::object();
    for (const std::string& f : fieldsOf(req)) {
        if (f == "id") {
            out["id"] = a.id;
        } else if (f == "name") {
            out["name"] = a.name;
        } else if (f == "email") {
            // One's own, and only with the permission.
            if (a.id == user && caller.email && !a.email.empty()) out["email"] = a.email;
        } else if (f == "friends") {
            // Asking for someone else's friends is no error; the member is just missing from the
            // answer, as with an email that may not be shown.
            if (a.id != user) continue;  // only one's own list
            Json data = Json::array();
            for (const std::string& fid : a.friends) {
                const SocialAccount& fr = state_.accounts.at(fid);
                if (usesGame(fr)) data.push_back({{"name", fr.name}, {"id", fr.id}});
            }
            // data lists only friends who use the game, while total_count counts all of them: with
            // five friends of whom two use it, data has two entries and total_count is 5.
            out["friends"] = {{"data", data}, {"summary", {{"total_count", a.friends.size()}}}};
        } else {
            // One unknown field refuses the whole request, even when the others were fine; nothing
            // has been written to the answer yet.
            return graphError(res, 400, "(#100) Tried accessing nonexisting field (" + printable(f) + ")",
                              "OAuthException", 100);
        }
    }
    // The id is part of every answer, put last when it was not asked for.
    if (!out.contains("id")) out["id"] = a.id;
    res.set_content(dump(out), "application/json");
}

void SocialGraph::handleMe(const httplib::Request& req, httplib::Response& res) {
    // One lock covers both the token check and the answer, so the accounts cannot be swapped
    // between them.
    std::lock_guard lock(m_);
    const Caller c = callerOf(req);
    if (c.state != TokenState::Valid)
        return refuseToken(res, c.state == TokenState::Missing, c.state == TokenState::Expired);
    handleObject(c.user, c, req, res);
}

// The handlers keep the this pointer, so the graph must outlive the server's use of them. Routes
// are tried in the order they are registered, which is why the pattern that matches any single
// segment comes last.
void SocialGraph::install(httplib::Server& server) {
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        // Reloading comes first, so the request that notices a changed file is already answered
        // from the new accounts. Unhandled passes it on to the routes.
        reloadIfChanged();
        record(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Needs no token, and gives out only ids and names, in the order of the file.
    server.Get("/accounts", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(m_);
        Json out = Json::array();
        for (const std::string& id : state_.order) out.push_back({{"id", id}, {"name", state_.accounts.at(id).name}});
        res.set_content(dump(out), "application/json");
    });

    server.Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
        if (!jsonBody(req, res)) return;
        // The body is read before the lock is taken, so a large one does not hold up other
        // requests.
        Json body = bodyJson(req.body, "a login body");
        if (body.is_discarded() || !body.is_object() || !body.contains("id") || !body["id"].is_string())
            return graphError(res, 400, "A login needs a JSON object with the account's \"id\".", "OAuthException", 1);
        const std::string id = body["id"].get<std::string>();
        // A missing password and one that is not text both become "", which never matches because
        // the file cannot hold an empty password.
        const std::string password =
            body.contains("password") && body["password"].is_string() ? body["password"].get<std::string>() : "";
        std::lock_guard lock(m_);
        auto acc = state_.accounts.find(id);
        // The order of the tests matters: the iterator may be read only after the account was
        // found.
        if (acc == state_.accounts.end() || acc->second.password.empty() || !sameSecret(password, acc->second.password)) {
            // The exact cause goes to the log only. The client gets the same answer in all these
            // cases and cannot tell an unknown account from a wrong password.
            logLine("social: refused a login to " + printable(id, 64) + " from " + req.remote_addr + ": " +
                    (acc == state_.accounts.end()       ? "no such account"
                     : acc->second.password.empty() ? "the account has no password"
                     : password.empty()             ? "no password"
                                                    : "wrong password"));
            return graphError(res, 400, "The account or its password is wrong.", "OAuthException", 1);
        }
        Json granted = Json::array(), declined = Json::array();
        bool email = false;
        if (body.contains("permissions") && body["permissions"].is_array())
            for (const auto& p : body["permissions"])
                if (p.is_string()) {
                    // Entries that are not text are skipped and appear in neither list. Without a
                    // permissions array both lists are empty and the token gets no email right.
                    const bool known = kKnownPermissions.count(p.get<std::string>()) > 0;
                    (known ? granted : declined).push_back(p);
                    email |= p.get<std::string>() == "email";
                }
        // Has to come before the new token is stored; otherwise the new one could itself be chosen
        // for removal.
        makeRoom(id);
        const std::string token = newToken();
        // tokenSeconds may have a fraction, which counts for the expiry but is cut off in
        // expires_in: 1.5 is answered as 1.
        const auto life = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.tokenSeconds));
        tokens_[token] = Token{id, email, now() + life, nextSerial_++};
        // From now on this account moves from its friends' invitable list to their list of friends
        // who use the game.
        joined_.insert(id);
        logLine("social: " + printable(id) + " logged in");
        res.set_content(dump({{"access_token", token},
                              {"user_id", id},
                              {"expires_in", static_cast<long long>(options_.tokenSeconds)},
                              {"granted_permissions", granted},
                              {"declined_permissions", declined}}),
                        "application/json");
    });

    server.Post("/logout", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_);
        const Caller c = callerOf(req);
        if (c.state != TokenState::Valid)
            return refuseToken(res, c.state == TokenState::Missing, c.state == TokenState::Expired);
        // Only the token that was sent ends; other logins of the same account go on.
        tokens_.erase(tokenOf(req));
        res.set_content(R"({"success":true})", "application/json");
    });

    server.Get("/__requests", [this](const httplib::Request& req, httplib::Response& res) {
        // Without this test an unset key would end in the 403 below, since sameSecret() matches
        // nothing against an empty secret. The 404 says that the list is off.
        if (options_.adminKey.empty())
            return graphError(res, 404, "The request list is off (no admin key was set).", "GraphMethodException", 100);
        if (!sameSecret(req.get_header_value("X-Admin-Key"), options_.adminKey)) {
            logLine("social: refused the request list to " + req.remote_addr + ": wrong or missing admin key");
            return graphError(res, 403, "The request list needs the admin key.", "OAuthException", 200);
        }
        Json out = Json::array();
        // requests() takes the lock itself and returns a copy, so this handler does not hold m_.
        // The list already includes the request being answered, recorded by the hook above.
        for (const auto& r : requests())
            out.push_back({{"method", r.method}, {"path", r.path}, {"query", r.query}, {"user", r.user}});
        res.set_content(dump(out), "application/json");
    });

    server.Get("/me", [this](const httplib::Request& req, httplib::Response& res) { handleMe(req, res); });

    server.Get("/me/invitable_friends", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_);
        const Caller c = callerOf(req);
        if (c.state != TokenState::Valid)
            return refuseToken(res, c.state == TokenState::Missing, c.state == TokenState::Expired);
        const std::string& user = c.user;
        Json data = Json::array();
        for (const std::string& fid : state_.accounts.at(user).friends) {
            const SocialAccount& fr = state_.accounts.at(fid);
            // The opposite test to the one in handleObject(), so a friend is either here or in the
            // data of the friends field, not in both.
            if (!usesGame(fr)) data.push_back({{"id", fr.id}, {"name", fr.name}});
        }
        res.set_content(dump({{"data", data}}), "application/json");
    });

    server.Post("/me/apprequests", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_);
        const Caller c = callerOf(req);
        if (c.state != TokenState::Valid)
            return refuseToken(res, c.state == TokenState::Missing, c.state == TokenState::Expired);
        const std::string& user = c.user;
        if (!jsonBody(req, res)) return;
        Json body = bodyJson(req.body, "a game request body");
        if (body.is_discarded() || !body.is_object() || !body.contains("to") || !body["to"].is_array() ||
            body["to"].empty())
            return graphError(res, 400, "(#100) A request needs an array \"to\" of recipients.", "OAuthException", 100);
        const auto& friends = state_.accounts.at(user).friends;
        AppRequest r;
        r.from = user;
        for (const auto& t : body["to"]) {
            // One wrong recipient refuses the whole request. Nothing has been stored by then and
            // no request number is used up, since r is still local.
            if (!t.is_string() || std::find(friends.begin(), friends.end(), t.get<std::string>()) == friends.end())
                return graphError(res, 400, "(#100) Every recipient must be one of the sender's friends.",
                                  "OAuthException", 100);
            r.to.push_back(t.get<std::string>());
        }
        if (body.contains("message") && body["message"].is_string()) r.message = body["message"].get<std::string>();
        if (body.contains("title") && body["title"].is_string()) r.title = body["title"].get<std::string>();
        // Taken only after all the checks, so the numbers run without gaps for accepted requests.
        r.id = std::to_string(nextRequestId_++);
        logLine("social: " + printable(user) + " invited " + std::to_string(r.to.size()) + " friend(s)");
        Json to = Json::array();
        for (const auto& t : r.to) to.push_back(t);
        res.set_content(dump({{"request", r.id}, {"to", to}}), "application/json");
        if (appRequests_.size() >= kMaxRecorded) appRequests_.erase(appRequests_.begin());
        // The move comes last because the log line and the answer still read r.
        appRequests_.push_back(std::move(r));
    });

    server.Get(R"(/([^/]+)/picture)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        {
            // Held just for the lookup and let go before drawing, which can wait for its turn and
            // would otherwise block the other handlers.
            std::lock_guard lock(m_);
            if (!state_.accounts.count(id))
                return graphError(res, 404,
                                  "Unsupported get request. Object with ID '" + printable(id) + "' does not exist.",
                                  "GraphMethodException", 100);
        }
        const std::string type = req.has_param("type") ? req.get_param_value("type") : "square";
        int asked = 0;
        for (const char* p : {"width", "height"})
            if (req.has_param(p)) {
                const std::string v = req.get_param_value(p);
                // At most three digits, so stoi cannot throw. Signs, fractions and an empty value
                // are refused.
                if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos)
                    return graphError(res, 400, std::string("(#100) ") + p + " must be a number", "OAuthException",
                                      100);
                // Pictures are square, so the larger side counts: width 80 and height 120 give
                // 120.
                asked = std::max(asked, std::stoi(v));
            }
        // A size above zero wins over type; width=0 counts as not asked, and an unknown type gives
        // 50. Sizes out of range are brought within 16 to 512 by the picture code, so 999 is drawn
        // at 512.
        const int size = asked > 0 ? asked : type == "large" ? 200 : type == "normal" ? 100 : 50;
        const std::string png = profilePicturePng(id, size);
        // Empty means that too many pictures were being drawn at the moment, not that the account
        // has none.
        if (png.empty()) return answerPictureBusy(req, res);
        res.set_content(png, "image/png");
    });

    // Matches any single segment, including /me and /accounts, so it has to stay behind the routes
    // registered for those paths.
    server.Get(R"(/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_);
        const Caller c = callerOf(req);
        if (c.state != TokenState::Valid)
            return refuseToken(res, c.state == TokenState::Missing, c.state == TokenState::Expired);
        handleObject(req.matches[1], c, req, res);
    });
}

}  // namespace rserver
