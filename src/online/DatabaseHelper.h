#pragma once
// The client of the game's backend service: the addresses, the player record
// that is sent, and the three requests (add, get, update) as routines of one
// component each. Answers are only written to the log; nothing the server
// says changes the local state.
//
// Wire format: POST, "Content-Type: application/json", compact UTF-8 JSON.
//   add, update: {"GAME","NAME","FBID","EMAIL"} in that order, every value a string
//   get:         {"FBID"}
// Every request carries the social login's access token as
// "Authorization: Bearer TOKEN" while the player is logged in (the server
// lets an account touch only its own record); logged out, none is sent and
// the server refuses the request. The token is read from the social SDK at
// the moment of sending and is never logged or kept here.
#include <memory>
#include <string>

#include "engine/Coroutine.h"
#include "engine/Http.h"
#include "engine/Object.h"

// The addresses, from the "backend_url" setting.
class DatabaseHelper {
public:
    static std::string SERVER();  // the setting (no trailing '/') + "/plumdropv1"
    static std::string ADDPLAYER();
    static std::string GETPLAYER();
    static std::string UPDATEPLAYER();
};

// The record sent to the server, built from the saved Facebook profile.
struct PlayerData {
    static constexpr const char* kGame = "VezovoRozaz";
    std::string GAME = kGame;
    std::string NAME;   // "playerName"
    std::string FBID;   // "fbID"
    std::string EMAIL;  // "email"

    // A record carrying the values saved right now (missing ones empty).
    static PlayerData fromPrefs();
    // {"GAME":...,"NAME":...,"FBID":...,"EMAIL":...}, compact.
    std::string toJson() const;
};

// {"FBID":fbid}, compact.
std::string getPlayerBody(const std::string& fbid);

// The headers of a record request: the content type, and the access token
// while logged in.
eng::HttpHeaders recordHeaders();

// Sends one POST with recordHeaders() and waits for its answer (into *out).
eng::Co postJson(std::string url, std::string body, std::shared_ptr<eng::HttpResponse> out);

class AddDataHelper : public eng::ComponentOf<AddDataHelper> {
public:
    static inline AddDataHelper* instance = nullptr;  // the last one created
    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void AddNewPlayer();
    eng::Co AddNewPlayer(std::string url, PlayerData playerInstance);
};

class GetDataHelper : public eng::ComponentOf<GetDataHelper> {
public:
    static inline GetDataHelper* instance = nullptr;
    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void GetPlayerAllData(const std::string& fb_id);
    eng::Co getPlayerAllData(std::string url, std::string fb_id);
};

class UpdateDataHelper : public eng::ComponentOf<UpdateDataHelper> {
public:
    static inline UpdateDataHelper* instance = nullptr;
    void awake() override { instance = this; }
    void onDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void UpdatePlayer();
    eng::Co UpdatePlayer(std::string url, PlayerData playerInstance);
};
