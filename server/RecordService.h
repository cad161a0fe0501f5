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
// A body that is not a JSON object with those string members (each within
// its length, GAME and FBID not empty, no control characters) gets 400 with
// the reason and a log line; other members are ignored. A failure of the
// store gets 500 "Error" and a log line.
#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

#include "PlayerStore.h"

namespace rserver {

constexpr const char* kBasePath = "/plumdropv1";
constexpr size_t kMaxRecordBody = 4096;

namespace answer {
constexpr const char* kRegistered = "Registered";
constexpr const char* kExist = "Exist";
constexpr const char* kUpdated = "Updated";
constexpr const char* kNotFound = "Not Found";
constexpr const char* kError = "Error";
}  // namespace answer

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

void installRecordRoutes(httplib::Server& server, PlayerStore& store);

}  // namespace rserver
