// rummy-server: the game's backend service.
//
//   rummy-server [--port P] [--host H] [--db FILE | --db postgresql://...]
//                [--data-dir DIR] [--threads N] [--more-games FILE] [--public-url URL]
//                [--social-url URL | --open-records] [--quiet]
//       the player records under /plumdropv1, the more-games list and its icons
//   rummy-server --social [--port P] [--host H] [--social-data FILE] [--token-seconds S]
//                [--admin-key-file FILE] [--quiet]
//       the social graph stand-in
//
// Prints "listening on http://HOST:PORT" on stdout once it accepts
// connections (with --port 0 the port is any free one), stops on SIGINT or
// SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HttpRunner.h"
#include "MoreGamesService.h"
#include "PlayerStore.h"
#include "RecordService.h"
#include "ServerLog.h"
#include "SocialGraph.h"
#include "TokenVerifier.h"
#include "engine/Paths.h"

#ifndef RUMMY_SERVER_DATA
#define RUMMY_SERVER_DATA "server/data"
#endif

namespace {

constexpr int kRecordPort = 3333;
constexpr int kSocialPort = 3334;

const char* kUsage =
    "usage: rummy-server [--port P] [--host H] [--db FILE | --db postgresql://...] [--data-dir DIR]\n"
    "                    [--threads N] [--more-games FILE] [--public-url URL]\n"
    "                    [--social-url URL | --open-records] [--quiet]\n"
    "       rummy-server --social [--port P] [--host H] [--social-data FILE] [--token-seconds S]\n"
    "                    [--admin-key-file FILE] [--quiet]\n"
    "\n"
    "  --port P          port to listen on (3333; 3334 with --social; 0 = any free port)\n"
    "  --host H          address to listen on (127.0.0.1)\n"
    "  --db SPEC         SQLite file, or a PostgreSQL address postgresql://user@host:port/db\n"
    "                    (default: players.sqlite in the data folder)\n"
    "  --data-dir DIR    the data folder (default: the game's, $XDG_DATA_HOME/rummy)\n"
    "  --threads N       request threads and database connections (32)\n"
    "  --more-games FILE the more-games list (" RUMMY_SERVER_DATA "/moregames.json)\n"
    "  --public-url URL  this server's address as clients see it, for the icon links\n"
    "                    (http://HOST:PORT); requests must name it or HOST:PORT\n"
    "  --social-url URL  the social service that tells whose an access token is\n"
    "                    (http://127.0.0.1:3334, the stand-in)\n"
    "  --open-records    take records without any token (tests and load tools only)\n"
    "  --social          serve the social graph stand-in instead\n"
    "  --social-data F   its accounts (" RUMMY_SERVER_DATA "/social.json)\n"
    "  --token-seconds S how long its access tokens live (3600)\n"
    "  --admin-key-file F  a file whose first line is the key of GET /__requests\n"
    "                    (at least 16 characters; without it the list is off)\n"
    "  --quiet           log only refusals and failures, not every request\n";

struct Options {
    bool social = false;
    std::optional<int> port;
    std::string host = "127.0.0.1";
    std::string db;
    std::string dataDir;
    int threads = 32;
    std::string moreGames = RUMMY_SERVER_DATA "/moregames.json";
    std::string publicUrl;
    std::string socialData = RUMMY_SERVER_DATA "/social.json";
    std::string socialUrl = "http://127.0.0.1:3334";
    bool openRecords = false;
    int tokenSeconds = 3600;
    std::string adminKeyFile;
    bool quiet = false;
};

bool parseInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(s);
    return out >= lo && out <= hi;
}

// Returns an error message, or "" when the arguments are fine.
std::string parse(int argc, char** argv, Options& o) {
    const std::map<std::string, std::string*> texts = {{"--host", &o.host},           {"--db", &o.db},
                                                        {"--data-dir", &o.dataDir},    {"--more-games", &o.moreGames},
                                                        {"--public-url", &o.publicUrl}, {"--social-data", &o.socialData},
                                                        {"--social-url", &o.socialUrl}, {"--admin-key-file", &o.adminKeyFile}};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--social") {
            o.social = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--open-records") {
            o.openRecords = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a == "--port" || a == "--threads" || a == "--token-seconds" || texts.count(a)) {
            if (i + 1 >= argc) return a + " needs a value";
            const std::string v = argv[++i];
            int n = 0;
            if (a == "--port") {
                if (!parseInt(v, 0, 65535, n)) return "--port takes a number from 0 to 65535, not '" + v + "'";
                o.port = n;
            } else if (a == "--threads") {
                if (!parseInt(v, 1, 256, n)) return "--threads takes a number from 1 to 256, not '" + v + "'";
                o.threads = n;
            } else if (a == "--token-seconds") {
                if (!parseInt(v, 1, 86400 * 60, n))
                    return "--token-seconds takes a number from 1 to 5184000, not '" + v + "'";
                o.tokenSeconds = n;
            } else {
                *texts.at(a) = v;
            }
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!o.publicUrl.empty() && o.publicUrl.rfind("http://", 0) != 0 && o.publicUrl.rfind("https://", 0) != 0)
        return "--public-url needs an http:// or https:// address";
    while (!o.publicUrl.empty() && o.publicUrl.back() == '/') o.publicUrl.pop_back();
    if (std::string why; !rserver::TokenVerifier::usableUrl(o.socialUrl, why)) return "--social-url: " + why;
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::string err = parse(argc, argv, o); !err.empty()) {
        std::fprintf(stderr, "rummy-server: %s\n%s", err.c_str(), kUsage);
        return 2;
    }
    rserver::setLogDetails(!o.quiet);

    // Signals are taken by sigwait below, never by a request thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    rserver::HttpRunner runner(o.threads, rserver::kMaxRecordBody);
    std::unique_ptr<rserver::PlayerStore> store;
    std::unique_ptr<rserver::SocialGraph> graph;
    std::string what;
    if (o.social) {
        rserver::SocialGraph::Options so;
        so.tokenSeconds = o.tokenSeconds;
        if (!o.adminKeyFile.empty()) {
            std::ifstream in(o.adminKeyFile);
            std::getline(in, so.adminKey);
            while (!so.adminKey.empty() && (so.adminKey.back() == '\r' || so.adminKey.back() == ' '))
                so.adminKey.pop_back();
            if (!in && so.adminKey.empty()) {
                std::fprintf(stderr, "rummy-server: cannot read the admin key from %s\n", o.adminKeyFile.c_str());
                return 2;
            }
            if (so.adminKey.size() < rserver::SocialGraph::kMinAdminKey) {
                std::fprintf(stderr, "rummy-server: the admin key in %s is shorter than %zu characters\n",
                             o.adminKeyFile.c_str(), rserver::SocialGraph::kMinAdminKey);
                return 2;
            }
        }
        graph = std::make_unique<rserver::SocialGraph>(o.socialData, so);
        std::string error;
        if (!graph->load(error)) {
            std::fprintf(stderr, "rummy-server: %s\n", error.c_str());
            return 1;
        }
        graph->install(runner.server());
        what = "social graph stand-in, accounts from " + o.socialData +
               (so.adminKey.empty() ? "" : "; the request list needs the admin key");
    } else {
        if (!o.dataDir.empty()) eng::Paths::setDataDir(o.dataDir);
        const std::string spec = o.db.empty() ? (eng::Paths::dataDir() / "players.sqlite").string() : o.db;
        try {
            store = rserver::openStore(spec, o.threads);
        } catch (const rserver::StoreError& e) {
            std::fprintf(stderr, "rummy-server: %s\n", e.what());
            return 1;
        }
        what = "player records in " + store->describe();
    }

    const int port = runner.bind(o.host, o.port.value_or(o.social ? kSocialPort : kRecordPort));
    if (port < 0) {
        std::fprintf(stderr, "rummy-server: cannot listen on %s:%d\n", o.host.c_str(),
                     o.port.value_or(o.social ? kSocialPort : kRecordPort));
        return 1;
    }
    if (!o.social) {
        // The record routes answer only requests that name this server.
        rserver::RecordAccess access;
        access.hosts = rserver::servedHosts(o.host, port, o.publicUrl);
        access.open = o.openRecords;
        if (!o.openRecords)
            access.verifier = std::make_shared<rserver::TokenVerifier>(o.socialUrl);
        rserver::installRecordRoutes(runner.server(), *store, std::move(access));
        what += o.openRecords ? "; OPEN: records are taken without any token (--open-records)"
                              : "; tokens checked with " + o.socialUrl;
        const std::string base = o.publicUrl.empty() ? "http://" + o.host + ":" + std::to_string(port) : o.publicUrl;
        rserver::installMoreGamesRoutes(runner.server(), {o.moreGames, base});
        what += "; more games from " + o.moreGames;
    }
    runner.serve();
    std::printf("listening on http://%s:%d\n", o.host.c_str(), port);
    std::fflush(stdout);
    rserver::logLine("rummy-server: " + what);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    rserver::logLine(std::string("rummy-server: stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    runner.stop();
    return 0;
}
