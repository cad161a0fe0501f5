#pragma once
// Set-up shared by the platform tests: a reset engine and platform layer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"

namespace platformtest {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::reset();
        platform::resetForTests();
        platform::clearSettingOverrides();
        eng::Log::setEnabled(false);
        // The services keep their files in a data folder of the test's own.
        std::string tmpl = ::testing::TempDir() + "platform-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dataDir = tmpl;
        eng::Paths::setDataDir(dataDir);
    }
    void TearDown() override {
        eng::Log::setEnabled(true);
        eng::Engine::reset();
        platform::resetForTests();
        platform::clearSettingOverrides();
        eng::Paths::setDataDir({});
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    static void run(double seconds) { eng::Engine::runSeconds(seconds, eng::Engine::kDefaultStep); }
    static void frame() { eng::Engine::frame(eng::Engine::kDefaultStep); }

    std::filesystem::path dataDir;
};

// Runs frames until pred() holds; for answers that come from another
// process. The wall-clock bound only matters when something is broken.
inline bool framesUntil(const std::function<bool()>& pred, double wallSeconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        eng::Engine::frame(eng::Engine::kDefaultStep);
        std::this_thread::yield();
    }
    return true;
}

}  // namespace platformtest
