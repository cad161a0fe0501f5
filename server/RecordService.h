#pragma once
// The player-record service: three POST routes under the base path.
//
//   /plumdropv1/gameaddplayer     {"GAME","NAME","FBID","EMAIL"}
//       200 "Registered" (new record) or "Exist" (known player; name and
//       e-mail refreshed)
//   /plumdropv1/gamegetplayer     {"FBID"}
//       200 JSON array of {"GAME","NAME","FBID","EMAIL"}, ordered by game
//   /plumdropv1/gameupdateplayer  {"GAME","NAME","FBID","EMAIL"}
//       200 "Updated", or 404 "Not Found" when there is no such record
//
// Who may: every request carries the player's social access token,
// "Authorization: Bearer TOKEN", and the social service says whose it is
// (TokenVerifier). A record is added, updated and read only by the account
// of its FBID:
//   401 "Unauthorized"  no token, or one the service does not know (expired,
//                       logged out); with a WWW-Authenticate: Bearer header
//   403 "Forbidden"     the token is another account's (nothing is read or
//                       written, no e-mail leaves)
//   503 "Error"         the social service cannot be asked right now
// Before that, a request must name this server in its Host header (421
// "Misdirected Request" for another name, 400 without one) and send its body
// as "Content-Type: application/json" (415 "Unsupported Media Type"), so that
// a web page elsewhere cannot post records through a player's browser.
//
// A body that is not a JSON object with those string members (each within
// its length, GAME and FBID not empty, no control characters) gets 400 with
// the reason and a log line; other members are ignored. A failure of the
// store gets 500 "Error" and a log line. Refusals are logged with the reason,
// never with a token.
#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PlayerStore.h"
#include "TokenVerifier.h"

namespace rserver {

constexpr const char* kBasePath = "/plumdropv1";
constexpr size_t kMaxRecordBody = 4096;

namespace answer {
constexpr const char* kRegistered = "Registered";
constexpr const char* kExist = "Exist";
constexpr const char* kUpdated = "Updated";
constexpr const char* kNotFound = "Not Found";
constexpr const char* kError = "Error";
constexpr const char* kUnauthorized = "Unauthorized";
constexpr const char* kForbidden = "Forbidden";
constexpr const char* kMisdirected = "Misdirected Request";
constexpr const char* kUnsupportedType = "Unsupported Media Type";
}  // namespace answer

// Who may use the routes, and under which names the server is reached.
struct RecordAccess {
    // Asks the social service whose a token is. Required unless open.
    std::shared_ptr<TokenVerifier> verifier;
    // No token is asked and any record may be written or read: only for
    // tests and load tools that need the routes without identity. Off unless
    // set (rummy-server --open-records).
    bool open = false;
    // The Host header values that name this server, lower case
    // ("127.0.0.1:3333", "localhost:3333"); see servedHosts().
    std::vector<std::string> hosts;
};

// The names a server listening on host:port is reached by: host:port itself,
// the loopback names when it listens on loopback or on every address, and
// the authority of publicUrl (when not empty) with and without its default
// port.
std::vector<std::string> servedHosts(const std::string& listenHost, int port, const std::string& publicUrl = "");
// The media type of a Content-Type value, lower case, without parameters.
std::string mediaType(const std::string& contentType);

// A checked body: the value, or the reason it was refused.
template <class T>
struct Checked {
    std::optional<T> value;
    std::string error;
};

Checked<PlayerRecord> parsePlayerBody(const std::string& body);
Checked<std::string> parseGetBody(const std::string& body);
// Compact JSON array of the records, members in the order GAME, NAME, FBID, EMAIL.
std::string recordsJson(const std::vector<PlayerRecord>& records);

// Throws std::invalid_argument when access is neither open nor has a verifier.
void installRecordRoutes(httplib::Server& server, PlayerStore& store, RecordAccess access);

}  // namespace rserver
