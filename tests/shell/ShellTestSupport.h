#pragma once
// Shared set-up of the shell tests: a fresh data folder and preference
// store, a reset engine and platform layer, web answers pumped by the frame
// loop, and a loopback web server for the connectivity probe.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/Overlay.h"
#include "platform/Settings.h"

namespace shelltest {

namespace fs = std::filesystem;

// Kept for the tests that call it: the engine's frame loop now collects web
// answers itself, so this only adds a second, harmless collection per frame.
inline void addHttpPumpOnce() {
    static bool added = false;
    if (added) return;
    added = true;
    eng::Engine::addMainThreadPump([] { eng::Http::pump(); });
}

// Runs frames until pred() holds. Web answers come from a worker thread, so
// the bound is wall-clock time; it only matters when something is broken.
inline bool framesUntil(const std::function<bool()>& pred, double wallSeconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        eng::Engine::frame(eng::Engine::kDefaultStep);
        std::this_thread::yield();
    }
    return true;
}

// A loopback port nobody listens on.
inline int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A web server on 127.0.0.1 answering "/" with 200, counting the requests.
class ProbeServer {
public:
    ProbeServer() {
        server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
        server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            if (down) {
                res.status = 503;
                return;
            }
            res.set_content("<html>ok</html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }
    ~ProbeServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    bool running() const { return port_ > 0 && server_.is_running(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::atomic<int> hits{0};
    std::atomic<bool> down{false};  // answers 503: the probe fails

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// Fresh state for every test.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "shelltest-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir_ = tmpl;
        eng::Paths::setDataDir(dir_ / "data");
        ASSERT_TRUE(eng::Prefs::open(dir_ / "prefs.sqlite"));
        eng::Engine::reset();
        platform::resetForTests();
        platform::clearSettingOverrides();
        // Nothing in a test reaches the internet: the probe goes to a closed
        // loopback port unless the test starts a server.
        platform::setSetting("probe_url", "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
        eng::Log::setEnabled(false);
    }
    void TearDown() override {
        eng::Engine::reset();
        platform::resetForTests();
        platform::clearSettingOverrides();
        eng::Http::shutdown();
        eng::Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
        eng::Log::setEnabled(true);
    }

    fs::path dir_;
};

}  // namespace shelltest
