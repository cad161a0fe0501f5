/*
 * Starts two HTTP servers on free loopback ports for each test and points the game's settings at
 * them, so the menu's requests travel over real sockets. SetUp brings up the social graph first,
 * because the record server's token verifier needs its address, and then the store, the routes and
 * the settings. A test changes files or settings, calls startMenu() and steps frames until what it
 * waits for has happened. The record server's threads log each request into hits, which hitsOf()
 * counts under the same mutex.
 */
#pragma once
// The main menu against real local services: the player-record server (on
// SQLite, with the more-games list) and the social graph stand-in, both on
// loopback ports of their own, started by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HttpRunner.h"
#include "MoreGamesService.h"
#include "PlayerStore.h"
#include "RecordService.h"
#include "ServerLog.h"
#include "SocialGraph.h"
#include "TokenVerifier.h"
#include "core/UserPrefs.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "engine/Scene.h"
#include "online/FacebookManager.h"
#include "online/MenuFixture.h"
#include "platform/LocalSocialSdk.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"
#include "rewards/DailyQuest.h"
#include "scenes/Scenes.h"
#include "shell/AdManager.h"
#include "shell/SceneController.h"
#include "shell/ShellTestSupport.h"

namespace onlinetest {

// The stand-in's accounts: Asha's friends are Ravi, Priya and Meera (who do
// not use the game) and Vikram (who does, uninvited). Each one's password is
// "pw-" and its id.
inline const char* kAccounts = R"({"accounts": [
  {"id": "1000001", "name": "Asha Patel", "email": "asha@example.com", "password": "pw-1000001", "uses_game": false,
   "friends": ["1000002", "1000003", "1000004", "1000005"]},
  {"id": "1000002", "name": "Ravi Kumar", "email": "ravi@example.com", "password": "pw-1000002", "uses_game": false},
  {"id": "1000003", "name": "Priya Shah", "email": "priya@example.com", "password": "pw-1000003", "uses_game": false},
  {"id": "1000004", "name": "Vikram Singh", "email": "vikram@example.com", "password": "pw-1000004", "uses_game": true},
  {"id": "1000005", "name": "Meera Joshi", "email": "meera@example.com", "password": "pw-1000005", "uses_game": false}
]})";

// The stream is a temporary, so the text is flushed and the file closed before the function
// returns. The folder must exist already.
inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

using shelltest::framesUntil;

class OnlineFixture : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        shelltest::addHttpPumpOnce();
        platform::resetForTests();
        platform::clearSettingOverrides();
        rserver::setLogQuiet(true);
        rserver::setLogDetails(false);
        SceneController::applyEngineSettings = false;
        // Each test gets a new fixture object, but the scenes belong to the whole program, so they
        // are registered just once.
        static bool registered = false;
        if (!registered) {
            registerScenes();
            registered = true;
        }
        // A fixed day keeps results independent of the date. It must follow MenuFixture::SetUp,
        // which clears this pointer.
        DailyQuest::dayOfMonth = [] { return 12; };

        serverDir = dir / "server";
        std::filesystem::create_directories(serverDir);

        socialFile = serverDir / "social.json";
        writeFile(socialFile, kAccounts);
        graph = std::make_unique<rserver::SocialGraph>(socialFile);
        std::string error;
        ASSERT_TRUE(graph->load(error)) << error;
        graph->install(social.server());
        // Port 0 asks the system for a free port, and the call returns the one it gave.
        const int socialPort = social.start("127.0.0.1", 0);
        ASSERT_GT(socialPort, 0);
        socialUrl = "http://127.0.0.1:" + std::to_string(socialPort);

        // The record server asks the stand-in whose a token is.
        store = rserver::openSqliteStore((serverDir / "players.sqlite").string(), 2);
        moreGamesFile = serverDir / "moregames.json";
        writeFile(moreGamesFile, R"({"Sheet1":[]})");
        // Binding comes apart from serving: the port is needed for the allowed hosts and the image
        // addresses, and the routes and the logger must be in place before the first request.
        const int recordPort = records.bind("127.0.0.1", 0);
        ASSERT_GT(recordPort, 0);
        recordUrl = "http://127.0.0.1:" + std::to_string(recordPort);
        rserver::RecordAccess access;
        access.hosts = rserver::servedHosts("127.0.0.1", recordPort);
        access.verifier = std::make_shared<rserver::TokenVerifier>(socialUrl);
        rserver::installRecordRoutes(records.server(), *store, std::move(access));
        rserver::installMoreGamesRoutes(records.server(), {moreGamesFile.string(), recordUrl});
        // Called on the server's threads, hence the lock. An entry reads like "GET
        // /moregames.json".
        records.server().set_logger([this](const httplib::Request& req, const httplib::Response&) {
            std::lock_guard lock(hitsMutex);
            hits.push_back(req.method + " " + req.path);
        });
        records.serve();

        // The fixture starts nothing on this port, so the menu counts as offline until a test sets
        // another probe.
        platform::setSetting("probe_url", "http://127.0.0.1:9/");
        platform::setSetting("backend_url", recordUrl);
        platform::setSetting("more_games_url", recordUrl + "/moregames.json");
        platform::setSetting("social_url", socialUrl);
        UserPrefs::Language("English");
    }

    // The engine is reset first, then the HTTP client shuts down, and the servers stop last. They
    // must stop here, because the logger writes to hits, which is destroyed before the runners
    // are.
    void TearDown() override {
        MenuFixture::TearDown();
        eng::Http::shutdown();
        records.stop();
        social.stop();
        platform::clearSettingOverrides();
        platform::resetForTests();
        SceneController::applyEngineSettings = true;
        AdManager::isNetAvialable = false;
    }

    // Loads the scene anew on each call, so objects found before it must be looked up again.
    void startMenu() {
        eng::SceneManager::loadSceneNow("MainMenu");
        frames(2);
    }

    // Throws std::bad_cast if the SDK in use is not the local one.
    static platform::LocalSocialSdk& sdk() { return dynamic_cast<platform::LocalSocialSdk&>(platform::socialSdk()); }
    static FacebookManager& fb() { return *FacebookManager::instance; }

    static std::string passwordOf(const std::string& id) { return "pw-" + id; }

    // Logs in through the SDK's login panel, as the player would.
    void loginAs(const std::string& id) {
        ASSERT_NE(FacebookManager::instance, nullptr);
        // Cleared so that the last wait cannot be met by the id of an earlier login.
        eng::Prefs::setString("fbID", "");
        fb().FacebookLogin();
        ASSERT_TRUE(framesUntil([] { return sdk().loginPanelShown() && !sdk().listedIds().empty(); }));
        EXPECT_EQ(eng::Time::timeScale(), 0.f) << "the game stands still under the SDK's screen";
        ASSERT_TRUE(sdk().chooseAccount(id));
        ASSERT_TRUE(sdk().enterPassword(passwordOf(id)));
        ASSERT_TRUE(framesUntil([] { return !sdk().loginPanelShown(); }));
        ASSERT_TRUE(sdk().isLoggedIn());
        EXPECT_EQ(eng::Time::timeScale(), 1.f);
        ASSERT_TRUE(framesUntil([id] { return eng::Prefs::getString("fbID") == id; }));
    }

    // Marks an account as a user of the game in the stand-in's file.
    void joinGame(const std::string& id) {
        auto text = eng::readWholeFile(socialFile).value_or("");
        const std::string key = "\"id\": \"" + id + "\"";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        // Takes the first false flag after the id, so the account must not have joined already.
        const size_t flag = text.find("\"uses_game\": false", at);
        ASSERT_NE(flag, std::string::npos);
        // The space after true keeps the replacement at the same 18 characters.
        text.replace(flag, 18, "\"uses_game\": true ");
        writeFile(socialFile, text);
        // Moves the file's time on by 1 second, then 2 and so on, so that two edits in the same
        // clock tick still get different times.
        std::filesystem::last_write_time(socialFile, std::filesystem::last_write_time(socialFile) + std::chrono::seconds(++edits_));
    }

    int hitsOf(const std::string& prefix) {
        std::lock_guard lock(hitsMutex);
        int n = 0;
        // rfind from position 0 matches at the start only, so "GET /icons/" counts the requests
        // for any icon.
        for (const auto& h : hits) n += h.rfind(prefix, 0) == 0;
        return n;
    }

    std::filesystem::path serverDir, moreGamesFile, socialFile;
    std::string recordUrl, socialUrl;
    // The routes refer to the store, so it is declared before records and destroyed after it;
    // graph and social stand in the same order.
    std::unique_ptr<rserver::PlayerStore> store;
    rserver::HttpRunner records{16};
    std::unique_ptr<rserver::SocialGraph> graph;
    rserver::HttpRunner social{4};
    std::mutex hitsMutex;
    std::vector<std::string> hits;
    int edits_ = 0;
};

}  // namespace onlinetest
