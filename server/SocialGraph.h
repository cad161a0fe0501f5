#pragma once
// The social graph stand-in (rummy-server --social): accounts with names,
// e-mail addresses, pictures and friend lists, read from a JSON file, and the
// few graph requests the game makes, answered in the graph's shapes.
//
// The file (a regular file of at most kMaxSocialFile bytes, read again
// whenever it changes on the disk, so a friend can "join the game" while
// everything runs):
//   {"accounts": [{"id": "1001", "name": "Asha", "email": "asha@example.com",
//                  "uses_game": false, "friends": ["1002", "1003"]}, ...]}
// Friendship goes both ways: listing it on either side is enough. An account
// uses the game when the file says so or once it has logged in.
//
// Routes. Requests marked * need "Authorization: Bearer TOKEN" (or an
// access_token parameter); errors come as {"error": {"message", "type", "code"}}.
//   GET  /accounts                  [{"id","name"}]: the login panel's list
//   POST /login                     {"id","permissions":[...]} ->
//                                   {"access_token","user_id","granted_permissions","declined_permissions"}
//   POST /logout *                  {"success": true}; the token stops working
//   GET  /me?fields=id,name,email * the logged-in account's fields (default id,name)
//   GET  /me?fields=friends *       {"friends": {"data": [{"name","id"}] (friends who use
//                                   the game), "summary": {"total_count"}}, "id"}
//   GET  /me/invitable_friends *    {"data": [{"id","name"}]}: friends who do not use it yet
//   POST /me/apprequests *          {"message","title","to":[ids]} -> {"request","to":[ids]}
//   GET  /{id} *                    {"id","name"} (and "email" for one's own id)
//   GET  /{id}/picture?type=square&width=W&height=H   a PNG (no token needed)
//   GET  /__requests                every request so far: [{"method","path","query","user"}]
//                                   (tokens never recorded)
#include <httplib.h>

#include <filesystem>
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

class SocialGraph {
public:
    explicit SocialGraph(std::filesystem::path dataFile);

    // Reads the file; false (with the reason) when it is missing or malformed,
    // in which case the accounts read before stay.
    bool load(std::string& error);
    void install(httplib::Server& server);

    std::vector<RecordedRequest> requests() const;
    std::vector<AppRequest> appRequests() const;

private:
    struct State {
        std::map<std::string, SocialAccount> accounts;
        std::vector<std::string> order;  // ids in file order
    };

    static bool parse(const std::string& text, State& out, std::string& error);
    void reloadIfChanged();
    // The account of the request's token, or "" (under the lock).
    std::string userOf(const httplib::Request& req) const;
    bool usesGame(const SocialAccount& a) const;
    void record(const httplib::Request& req);

    void handleMe(const httplib::Request& req, httplib::Response& res);
    void handleObject(const std::string& id, const httplib::Request& req, httplib::Response& res);

    std::filesystem::path file_;
    std::filesystem::file_time_type loadedTime_{};
    mutable std::mutex m_;
    State state_;
    std::map<std::string, std::string> tokens_;  // token -> account id
    std::set<std::string> joined_;               // accounts that logged in
    std::vector<RecordedRequest> requests_;
    std::vector<AppRequest> appRequests_;
    int nextRequestId_ = 1;
};

}  // namespace rserver
