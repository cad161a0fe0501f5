#pragma once
// Shared set-up of the menu tests: a fresh data folder and preference store,
// a reset engine and the menu's statics back at their program-start values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/AchievementInterface.h"
#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Time.h"
#include "online/MoreGames.h"
#include "online/UserProfileManager.h"
#include "platform/Toast.h"
#include "rewards/CustomeTable.h"
#include "rewards/DailyQuest.h"

namespace menutest {

inline void resetMenuStatics() {
    MoreGames::isLoaded = false;
    MoreGames::startLoading = true;
    UserProfileManager::_userName = "Guest";
    DailyQuest::dayOfMonth = nullptr;
    AchievementInterface::onRecordsChanged = nullptr;
}

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Engine::reset();
        eng::Paths::setDataDir(dir / "data");
        ASSERT_TRUE(eng::Prefs::open(dir / "prefs.sqlite"));
        resetMenuStatics();
        platform::toast().clearHistory();
    }
    void TearDown() override {
        eng::Engine::reset();
        resetMenuStatics();
        eng::Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Runs frames at the engine's fixed step.
    static void frames(int n) { eng::Engine::runFrames(n); }

    std::filesystem::path dir;
};

}  // namespace menutest
