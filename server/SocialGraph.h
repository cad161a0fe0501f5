#pragma once
// The social graph stand-in (rummy-server --social): accounts with names,
// e-mail addresses, passwords, pictures and friend lists, read from a JSON
// file, and the few graph requests the game makes, answered in the graph's
// shapes.
//
// The file (a regular file of at most kMaxSocialFile bytes, read again
// whenever it changes on the disk, so a friend can "join the game" while
// everything runs):
//   {"accounts": [{"id": "1001", "name": "Asha", "email": "asha@example.com",
//                  "password": "asha-secret", "uses_game": false,
//                  "friends": ["1002", "1003"]}, ...]}
// Friendship goes both ways: listing it on either side is enough. An account
// uses the game when the file says so or once it has logged in. An account
// without a "password" cannot log in. The file's passwords are test
// passwords: it is a stand-in's data, never a real account's.
//
// Tokens: a login hands out a random token that lives tokenSeconds (the
// answer's "expires_in") or until its logout. The table is bounded: an
// account keeps at most tokensPerAccount tokens (a new login drops its
// oldest), and all accounts together at most maxTokens (expired ones are
// swept at every login; then the ones that expire soonest go). A token carries the
// permissions granted at its login; the e-mail is shown only to a token
// with "email".
//
// Routes. Requests marked * need "Authorization: Bearer TOKEN" (or an
// access_token parameter); errors come as {"error": {"message", "type", "code"}}
// (no token: code 2500; an unknown, expired or logged-out one: code 190).
// JSON bodies must be sent as application/json (415 otherwise).
//   GET  /accounts                  [{"id","name"}]: the login panel's list
//   POST /login                     {"id","password","permissions":[...]} ->
//                                   {"access_token","user_id","expires_in",
//                                    "granted_permissions","declined_permissions"};
//                                   a wrong or missing password: 400, code 1
//   POST /logout *                  {"success": true}; the token stops working
//   GET  /me?fields=id,name,email * the logged-in account's fields (default id,name)
//   GET  /me?fields=friends *       {"friends": {"data": [{"name","id"}] (friends who use
//                                   the game), "summary": {"total_count"}}, "id"}
//   GET  /me/invitable_friends *    {"data": [{"id","name"}]}: friends who do not use it yet
//   POST /me/apprequests *          {"message","title","to":[ids]} -> {"request","to":[ids]}
//   GET  /{id} *                    {"id","name"} (and "email" for one's own id, with "email")
//   GET  /{id}/picture?type=square&width=W&height=H   a PNG (no token needed)
//   GET  /__requests                every request so far: [{"method","path","query","user"}]
//                                   (tokens never recorded); only with the
//                                   header "X-Admin-Key: KEY" of the admin key
//                                   set at start (403 otherwise; 404 when none is set)
#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace rserver {

struct SocialAccount {
    std::string id;
    std::string name;
    std::string email;
    std::string password;  // "" = cannot log in
    bool usesGame = false;
    std::vector<std::string> friends;  // both directions joined
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // with access_token removed
    std::string user;   // the token's account, "" without a valid token
};

struct AppRequest {
    std::string id;
    std::string from;
    std::vector<std::string> to;
    std::string message;
    std::string title;
};

struct SocialOptions {
    double tokenSeconds = 3600;
    size_t tokensPerAccount = 8;
    size_t maxTokens = 10000;
    std::string adminKey;  // "" = GET /__requests is off
    std::function<std::chrono::steady_clock::time_point()> now;  // tests; the steady clock by default
};

class SocialGraph {
public:
    using Clock = std::chrono::steady_clock;
    using Options = SocialOptions;
    // Admin keys shorter than this are refused at start.
    static constexpr size_t kMinAdminKey = 16;

    explicit SocialGraph(std::filesystem::path dataFile, Options options = {});

    // Reads the file; false (with the reason) when it is missing or malformed,
    // in which case the accounts read before stay.
    bool load(std::string& error);
    void install(httplib::Server& server);

    std::vector<RecordedRequest> requests() const;
    std::vector<AppRequest> appRequests() const;
    // Live and not yet swept tokens (tests, measurements).
    size_t tokenCount() const;

private:
    struct State {
        std::map<std::string, SocialAccount> accounts;
        std::vector<std::string> order;  // ids in file order
    };
    struct Token {
        std::string user;
        bool email = false;  // "email" was granted
        Clock::time_point expires;
        uint64_t serial = 0;  // order of issue
    };
    enum class TokenState { Missing, Unknown, Expired, Valid };
    struct Caller {
        TokenState state = TokenState::Missing;
        std::string user;
        bool email = false;
    };

    static bool parse(const std::string& text, State& out, std::string& error);
    void reloadIfChanged();
    // The request's token and whose it is (under the lock); an expired
    // token is dropped from the table unless told otherwise.
    Caller callerOf(const httplib::Request& req, bool dropExpired = true);
    static std::string tokenOf(const httplib::Request& req);
    // Makes room for one more token of user (under the lock).
    void makeRoom(const std::string& user);
    bool usesGame(const SocialAccount& a) const;
    void record(const httplib::Request& req);
    Clock::time_point now() const { return options_.now ? options_.now() : Clock::now(); }

    void handleMe(const httplib::Request& req, httplib::Response& res);
    void handleObject(const std::string& id, const Caller& caller, const httplib::Request& req,
                      httplib::Response& res);

    std::filesystem::path file_;
    Options options_;
    std::filesystem::file_time_type loadedTime_{};
    mutable std::mutex m_;
    State state_;
    std::map<std::string, Token> tokens_;
    std::set<std::string> joined_;  // accounts that logged in
    std::vector<RecordedRequest> requests_;
    std::vector<AppRequest> appRequests_;
    int nextRequestId_ = 1;
    uint64_t nextSerial_ = 0;
};

}  // namespace rserver
