#pragma once
// The social stand-in on a loopback port of its own, in the test's process,
// with a clock the test moves: logs accounts in as the game's login panel
// would, and counts the token checks the record server makes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HttpRunner.h"
#include "SocialGraph.h"
#include "engine/Json.h"

namespace servertest {

// Three accounts; each one's password is "pw-" and its id. The third id
// holds a quote and a backslash, as a record's FBID may.
inline const char* kLoopbackAccounts = R"({"accounts": [
  {"id": "1001", "name": "Asha", "email": "asha@example.com", "password": "pw-1001"},
  {"id": "1002", "name": "Ravi", "email": "ravi@example.com", "password": "pw-1002"},
  {"id": "10\"0\\1", "name": "Odd", "email": "odd@example.com", "password": "pw-odd"}
]})";

class LoopbackSocial {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoopbackSocial(const std::filesystem::path& dir, double tokenSeconds = 3600,
                            const std::string& accounts = kLoopbackAccounts) {
        const auto file = dir / "social.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << accounts;
        rserver::SocialGraph::Options o;
        o.tokenSeconds = tokenSeconds;
        o.now = [this] { return now(); };
        graph_ = std::make_unique<rserver::SocialGraph>(file, o);
        std::string error;
        EXPECT_TRUE(graph_->load(error)) << error;
        graph_->install(runner_.server());
        port_ = runner_.start("127.0.0.1", 0);
        EXPECT_GT(port_, 0);
    }
    ~LoopbackSocial() { runner_.stop(); }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    rserver::SocialGraph& graph() { return *graph_; }

    // The test's clock: the steady clock moved on by advance().
    Clock::time_point now() const { return base_ + std::chrono::milliseconds(offsetMs_.load()); }
    void advance(double seconds) { offsetMs_ += static_cast<long long>(seconds * 1000); }

    // Logs the account in; its token ("" when refused).
    std::string login(const std::string& id, const std::string& password,
                      const std::vector<std::string>& permissions = {"public_profile", "email"}) {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post("/login", eng::toJsonText(eng::Json{{"id", id}, {"password", password}, {"permissions", permissions}}),
                        "application/json");
        if (!r || r->status != 200) return "";
        auto j = eng::parseJsonObject(r->body);
        return j && j->contains("access_token") ? (*j)["access_token"].get<std::string>() : "";
    }
    std::string login(const std::string& id) { return login(id, id == "10\"0\\1" ? "pw-odd" : "pw-" + id); }

    void logout(const std::string& token) {
        httplib::Client c("127.0.0.1", port_);
        c.Post("/logout", {{"Authorization", "Bearer " + token}}, "", "application/json");
    }

    // How many times /me was asked so far.
    int meRequests() const {
        int n = 0;
        for (const auto& r : graph_->requests()) n += r.path == "/me";
        return n;
    }

private:
    rserver::HttpRunner runner_{4};
    std::unique_ptr<rserver::SocialGraph> graph_;
    int port_ = 0;
    Clock::time_point base_ = Clock::now();
    std::atomic<long long> offsetMs_{0};
};

}  // namespace servertest
