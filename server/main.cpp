// rummy-server: the game's backend service.
//
//   rummy-server [--port P] [--host H] [--db FILE | --db postgresql://...]
//                [--data-dir DIR] [--threads N] [--more-games FILE] [--public-url URL]
//                [--social-url URL | --open-records] [--quiet]
//       the player records under /plumdropv1, the more-games list and its icons
//   rummy-server --social [--port P] [--host H] [--social-data FILE] [--token-seconds S]
//                [--admin-key-file FILE] [--quiet]
//       the social graph stand-in
//   both take the limits of what one client may cost: --request-timeout S,
//   --rate-limit N, --rate-burst N, --max-connections N, --client-connections N
//
// Prints "listening on http://HOST:PORT" on stdout once it accepts
// connections (with --port 0 the port is any free one), stops on SIGINT or
// SIGTERM.
#include <arpa/inet.h>
#include <signal.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataFile.h"
#include "HttpRunner.h"
#include "MoreGamesService.h"
#include "PlayerStore.h"
#include "RecordService.h"
#include "ServerLog.h"
#include "ServerPictures.h"
#include "SocialGraph.h"
#include "TokenVerifier.h"
#include "WebFiles.h"
#include "engine/Paths.h"
#include "engine/Version.h"

#ifndef RUMMY_SERVER_DATA
// Used when the build defines no folder; being relative, it is looked up from the directory the
// program is started in.
#define RUMMY_SERVER_DATA "server/data"
#endif
#ifndef RUMMY_SERVER_WEB
// Has to be a string literal, since the usage text joins it to its neighbours at compile time.
#define RUMMY_SERVER_WEB "build-web/play"
#endif

namespace {

// The folder of the more-games list and the stand-in's accounts: the
// installation's (<prefix>/share/rummy/server) when the program runs from
// one, else the source tree's that it was built from.
std::string defaultDataFolder() {
    const std::filesystem::path installed = eng::Paths::installedDataDir();
    // With an error code, a folder that cannot be examined counts as absent instead of throwing.
    // The result carries no trailing slash; callers add "/moregames.json" or "/social.json".
    std::error_code ec;
    if (!installed.empty() && std::filesystem::is_directory(installed / "server", ec))
        return (installed / "server").string();
    return RUMMY_SERVER_DATA;
}

constexpr int kRecordPort = 3333;
constexpr int kSocialPort = 3334;

// Defaults in brackets are written by hand, such as 32 for the threads and 3600 for the token
// seconds, and must be changed along with the fields of Options and the port constants. "DATA/"
// marks the places that usageText() fills in.
const char* kUsageTemplate =
    "usage: rummy-server [--port P] [--host H] [--db FILE | --db postgresql://...] [--data-dir DIR]\n"
    "                    [--threads N] [--more-games FILE] [--public-url URL]\n"
    "                    [--social-url URL | --open-records] [--reuse-port] [--quiet]\n"
    "       rummy-server --social [--port P] [--host H] [--social-data FILE] [--token-seconds S]\n"
    "                    [--admin-key-file FILE] [--quiet]\n"
    "\n"
    "  --port P          port to listen on (3333; 3334 with --social; 0 = any free port)\n"
    "  --host H          address to listen on (127.0.0.1)\n"
    "  --db SPEC         SQLite file, or a PostgreSQL address postgresql://user@host:port/db\n"
    "                    (default: players.sqlite in the data folder)\n"
    "  --data-dir DIR    the data folder (default: the game's, $XDG_DATA_HOME/rummy)\n"
    "  --threads N       request threads and database connections (32)\n"
    "  --more-games FILE the more-games list (DATA/moregames.json)\n"
    "  --public-url URL  this server's address as clients see it, for the icon links\n"
    "                    (http://HOST:PORT); requests must name it or HOST:PORT\n"
    "  --social-url URL  the social service that tells whose an access token is\n"
    "                    (http://127.0.0.1:3334, the stand-in)\n"
    "  --open-records    take records without any token (tests and load tools only)\n"
    "  --reuse-port      share the port with other rummy-server processes started with it\n"
    "                    (several processes on one PostgreSQL; the system spreads the connections)\n"
    "  --web-dir DIR     the game's browser build, served under /play/ (" RUMMY_SERVER_WEB ")\n"
    "  --social          serve the social graph stand-in instead\n"
    "  --social-data F   its accounts (DATA/social.json)\n"
    "  --token-seconds S how long its access tokens live (3600)\n"
    "  --admin-key-file F  a file whose first line is the key of GET /__requests\n"
    "                    (at least 16 characters; without it the list is off)\n"
    "  --quiet           log only refusals and failures, not every request\n"
    "\n"
    "  Limits of what one client may cost (both modes):\n"
    "  --request-timeout S    seconds for a whole request, headers and body (10)\n"
    "  --rate-limit N         requests a second from one address, 0 = no limit (50)\n"
    "  --rate-burst N         requests at once from one address before the limit applies (500)\n"
    "  --max-connections N    connections open at once (2000)\n"
    "  --client-connections N connections open at once from one address (128)\n";

// The usage text, with the data folder this program uses in place of DATA.
std::string usageText() {
    std::string text = kUsageTemplate;
    const std::string folder = defaultDataFolder();
    // Replaces the four letters and leaves the slash: "DATA/social.json" becomes
    // "server/data/social.json". The search goes on behind the inserted folder, so a folder whose
    // own name contains "DATA/" is not replaced again without end.
    for (size_t at = text.find("DATA/"); at != std::string::npos; at = text.find("DATA/", at + folder.size()))
        text.replace(at, 4, folder);
    return text;
}

// The settings as parse() leaves them. Some empty strings have a meaning of their own: no db means
// players.sqlite in the data folder, no publicUrl means the bound host and port, and no
// adminKeyFile means no admin key.
struct Options {
    bool social = false;
    // Unset until --port is given, because the default depends on the mode, which is known only
    // once all arguments are read. An explicit 0 is a value of its own and does not fall back to
    // the default.
    std::optional<int> port;
    std::string host = "127.0.0.1";
    std::string db;
    std::string dataDir;
    int threads = 32;
    std::string moreGames = defaultDataFolder() + "/moregames.json";
    std::string publicUrl;
    std::string socialData = defaultDataFolder() + "/social.json";
    std::string socialUrl = "http://127.0.0.1:3334";
    bool openRecords = false;
    bool reusePort = false;
    int tokenSeconds = 3600;
    std::string adminKeyFile;
    std::string webDir = RUMMY_SERVER_WEB;
    bool quiet = false;
    rserver::HttpLimits limits;
    // Holds only options that take a value; flags such as --quiet are not entered. parse() uses it
    // to find options that do not fit the mode.
    std::vector<std::string> given;  // the options named on the command line
};

// A number written plainly: digits only, no sign, no spaces, no leading zero.
bool parseInt(const std::string& s, int lo, int hi, int& out) {
    // At most seven digits, so stoi cannot overflow or throw. Each upper bound in use fits, the
    // largest being 5184000 for --token-seconds; a bound of eight digits could not be reached
    // without raising this limit.
    if (s.empty() || s.size() > 7 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    if (s.size() > 1 && s[0] == '0') return false;
    // Written even when the number is out of range, so callers may use it only after true. "0"
    // passes, "007" does not.
    out = std::stoi(s);
    return out >= lo && out <= hi;
}

// An address to listen on: an IPv4 or IPv6 address, or a host name.
bool usableHost(const std::string& h) {
    // Large enough for either family; the bytes are not used, only whether the text can be read as
    // an address.
    unsigned char buf[sizeof(in6_addr)];
    if (::inet_pton(AF_INET, h.c_str(), buf) == 1 || ::inet_pton(AF_INET6, h.c_str(), buf) == 1) return true;
    if (h.empty() || h.size() > 253) return false;
    // Length of the label being read, that is, the part between two dots.
    size_t label = 0;
    // Goes one step past the end so that the last label is closed by the same test as the others;
    // the end is tested before h[i] is read as a character.
    for (size_t i = 0; i <= h.size(); ++i) {
        if (i == h.size() || h[i] == '.') {
            // An empty label is tested first, which also keeps h[i - 1] from reaching before the
            // string. So "a..b", "a." and "a-.b" are refused, while "a-b.c" passes.
            if (label == 0 || label > 63 || h[i - 1] == '-') return false;
            label = 0;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(h[i]);
        // A hyphen is taken only after the first character of a label.
        if (!std::isalnum(c) && !(c == '-' && label > 0)) return false;
        ++label;
    }
    return true;
}

// http(s)://HOST[:PORT][/PATH] with a usable host and port.
bool usableUrl(const std::string& url) {
    // The length of the scheme serves as both the test and the offset of the host.
    const size_t scheme = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
    if (scheme == 0) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const std::string rest = url.substr(scheme);
    // Everything up to the first slash, or all of it when there is no path: "localhost:8080/x"
    // gives "localhost:8080".
    const std::string authority = rest.substr(0, rest.find('/'));
    std::string host = authority;
    // Bracketed IPv6 comes first because its own colons would be mistaken for the one before the
    // port. "[::1]:8080" splits into "::1" and ":8080"; anything else behind the bracket is
    // refused.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        unsigned char buf[sizeof(in6_addr)];
        if (::inet_pton(AF_INET6, host.c_str(), buf) != 1) return false;
        const std::string after = authority.substr(close + 1);
        int port = 0;
        return after.empty() || (after[0] == ':' && parseInt(after.substr(1), 1, 65535, port));
    }
    // An IPv6 address without brackets ends here: "::1" has its first colon at 0, and ":1" is not
    // a port number.
    const size_t colon = authority.find(':');
    if (colon != std::string::npos) {
        int port = 0;
        if (!parseInt(authority.substr(colon + 1), 1, 65535, port)) return false;
        host = authority.substr(0, colon);
    }
    // An address with nothing between scheme and path arrives here as an empty host and is
    // refused.
    return usableHost(host);
}

// Returns an error message, or "" when the arguments are fine.
std::string parse(int argc, char** argv, Options& o) {
    // Options whose value is stored as text. A new one needs a line here and, if it belongs to one
    // mode, a place in the recordOnly or socialOnly test below.
    const std::map<std::string, std::string*> texts = {{"--host", &o.host},           {"--db", &o.db},
                                                        {"--data-dir", &o.dataDir},    {"--more-games", &o.moreGames},
                                                        {"--public-url", &o.publicUrl}, {"--social-data", &o.socialData},
                                                        {"--social-url", &o.socialUrl}, {"--admin-key-file", &o.adminKeyFile},
                                                        {"--web-dir", &o.webDir}};
    struct Number {
        int lo, hi;
        std::function<void(int)> set;
    };
    // Bounds are inclusive and also appear in the error message, so the two cannot differ. A rate
    // limit may be 0, which switches it off; the burst starts at 1.
    const std::map<std::string, Number> numbers = {
        {"--token-seconds", {1, 86400 * 60, [&o](int n) { o.tokenSeconds = n; }}},
        {"--request-timeout", {1, 3600, [&o](int n) { o.limits.requestSeconds = n; }}},
        {"--rate-limit", {0, 1000000, [&o](int n) { o.limits.clientRate = n; }}},
        {"--rate-burst", {1, 1000000, [&o](int n) { o.limits.clientBurst = n; }}},
        {"--max-connections", {1, 100000, [&o](int n) { o.limits.maxConnections = static_cast<size_t>(n); }}},
        {"--client-connections", {1, 100000, [&o](int n) { o.limits.maxClientConnections = static_cast<size_t>(n); }}}};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--social") {
            o.social = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--open-records") {
            o.openRecords = true;
        } else if (a == "--reuse-port") {
            o.reusePort = true;
        } else if (a == "--help" || a == "-h") {
            // Ends the program on the spot: arguments after --help are not looked at, while a bad
            // one before it has already been reported.
            std::fputs(usageText().c_str(), stdout);
            std::exit(0);
        } else if (a == "--port" || a == "--threads" || numbers.count(a) || texts.count(a)) {
            // The next argument is taken as the value whatever it looks like, so "--db --quiet"
            // names a file "--quiet". When an option is repeated, the last value stands.
            if (i + 1 >= argc) return a + " needs a value";
            const std::string v = argv[++i];
            o.given.push_back(a);
            int n = 0;
            if (a == "--port") {
                if (!parseInt(v, 0, 65535, n)) return "--port takes a number from 0 to 65535, not '" + v + "'";
                o.port = n;
            } else if (a == "--threads") {
                if (!parseInt(v, 1, 256, n)) return "--threads takes a number from 1 to 256, not '" + v + "'";
                o.threads = n;
            } else if (auto num = numbers.find(a); num != numbers.end()) {
                const auto& [lo, hi, set] = num->second;
                if (!parseInt(v, lo, hi, n))
                    return a + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                           v + "'";
                set(n);
            } else {
                // An empty text is refused because an empty field stands for "not given" later on.
                if (v.empty()) return a + " needs a value, not ''";
                *texts.at(a) = v;
            }
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!usableHost(o.host)) return "--host takes an IP address or a host name, not '" + o.host + "'";
    if (!o.publicUrl.empty() && !usableUrl(o.publicUrl))
        return "--public-url takes an http:// or https:// address with a host (and a port from 1 to 65535), not '" +
               o.publicUrl + "'";
    while (!o.publicUrl.empty() && o.publicUrl.back() == '/') o.publicUrl.pop_back();
    // Done after the loop, since --social may come after the options it rules out: "--db x
    // --social" and "--social --db x" get the same answer.
    for (const std::string& a : o.given) {
        const bool recordOnly = a == "--db" || a == "--data-dir" || a == "--more-games" ||
                                a == "--public-url" || a == "--social-url";
        const bool socialOnly = a == "--social-data" || a == "--token-seconds" || a == "--admin-key-file";
        if (o.social && recordOnly) return a + " is for the record server, not for --social";
        if (!o.social && socialOnly) return a + " goes with --social";
    }
    // A folder that does not exist yet is accepted; only an existing path of another kind is
    // refused.
    if (!o.dataDir.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(o.dataDir, ec) && !std::filesystem::is_directory(o.dataDir, ec))
            return "--data-dir " + o.dataDir + " is not a folder";
    }
    // A PostgreSQL address is not a path, so it skips the file check and is first tried when the
    // store is opened.
    const bool postgres = o.db.rfind("postgresql://", 0) == 0 || o.db.rfind("postgres://", 0) == 0;
    if (!o.db.empty() && !postgres)
        if (std::string why = rserver::unusableDataPath(o.db); !why.empty()) return "--db: " + why;
    // Only the file that the chosen mode will read is checked.
    if (std::string why = rserver::unusableDataPath(o.social ? o.socialData : o.moreGames); !why.empty())
        return (o.social ? "--social-data: " : "--more-games: ") + why;
    if (std::string why = rserver::checkLimits(o.limits); !why.empty()) return why;
    // Runs in both modes. With --social the field can only hold its default here, as a given
    // --social-url has been refused above.
    if (std::string why; !rserver::TokenVerifier::usableUrl(o.socialUrl, why)) return "--social-url: " + why;
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // Asked before parse(), which would answer a version option as unknown.
    if (eng::printVersionIfAsked(argc, argv, "rummy-server")) return 0;
    Options o;
    if (std::string err = parse(argc, argv, o); !err.empty()) {
        // Status 2 stands for a wrong command line or an unusable admin key, status 1 for
        // accounts, store or port that failed at start.
        std::fprintf(stderr, "rummy-server: %s\n%s", err.c_str(), usageText().c_str());
        return 2;
    }
    rserver::setLogDetails(!o.quiet);

    // Signals are taken by sigwait below, never by a request thread.
    sigset_t stopSignals;
    // Blocked before the runner and the store are made, because new threads inherit the mask of
    // the thread that starts them. A thread with these signals unblocked could receive one, and
    // its default action would end the process without runner.stop().
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    rserver::HttpRunner runner(o.threads, rserver::kMaxRecordBody, o.limits);
    std::unique_ptr<rserver::PlayerStore> store;
    std::unique_ptr<rserver::SocialGraph> graph;
    std::string what;
    if (o.social) {
        rserver::SocialGraph::Options so;
        so.tokenSeconds = o.tokenSeconds;
        if (!o.adminKeyFile.empty()) {
            std::ifstream in(o.adminKeyFile);
            // Only the first line counts. The loop after it drops a carriage return and spaces
            // from its end, so a file saved with Windows line ends gives the same key.
            std::getline(in, so.adminKey);
            while (!so.adminKey.empty() && (so.adminKey.back() == '\r' || so.adminKey.back() == ' '))
                so.adminKey.pop_back();
            // getline fails on a file that is missing or has no content. A blank first line is
            // read without failure and is reported below as too short.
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
        // The accounts are loaded before the routes go in, so a bad file ends the program before
        // the port is opened.
        if (!graph->load(error)) {
            std::fprintf(stderr, "rummy-server: %s\n", error.c_str());
            return 1;
        }
        graph->install(runner.server());
        // The line tells that a key is in use, not the key itself.
        what = "social graph stand-in, accounts from " + o.socialData +
               (so.adminKey.empty() ? "" : "; the request list needs the admin key");
    } else {
        // Has to come before dataDir() is asked for the default database's path.
        if (!o.dataDir.empty()) eng::Paths::setDataDir(o.dataDir);
        const std::string spec = o.db.empty() ? (eng::Paths::dataDir() / "players.sqlite").string() : o.db;
        try {
            // The thread count goes along because --threads sets the number of database
            // connections too.
            store = rserver::openStore(spec, o.threads);
        } catch (const rserver::StoreError& e) {
            std::fprintf(stderr, "rummy-server: %s\n", e.what());
            return 1;
        }
        what = "player records in " + store->describe();
    }

    // Gives back the port actually bound, which differs from the requested one with --port 0; a
    // negative result means failure.
    const int port = runner.bind(o.host, o.port.value_or(o.social ? kSocialPort : kRecordPort), o.reusePort);
    if (port < 0) {
        std::fprintf(stderr, "rummy-server: cannot listen on %s:%d\n", o.host.c_str(),
                     o.port.value_or(o.social ? kSocialPort : kRecordPort));
        return 1;
    }
    // Set up after bind() because the accepted host names and the icon links contain the real
    // port: with --port 0 and a bound port of 40123, both must say 40123.
    if (!o.social) {
        // The record routes answer only requests that name this server.
        rserver::RecordAccess access;
        access.hosts = rserver::servedHosts(o.host, port, o.publicUrl);
        // With --open-records the verifier stays null, and open is what tells the record routes to
        // do without one.
        access.open = o.openRecords;
        if (!o.openRecords)
            access.verifier = std::make_shared<rserver::TokenVerifier>(o.socialUrl);
        // The store exists here, since this block runs in the same mode as the branch that opened
        // it.
        rserver::installRecordRoutes(runner.server(), *store, std::move(access));
        what += o.openRecords ? "; OPEN: records are taken without any token (--open-records)"
                              : "; tokens checked with " + o.socialUrl;
        // parse() has removed trailing slashes from publicUrl, so both forms end without one.
        const std::string base = o.publicUrl.empty() ? "http://" + o.host + ":" + std::to_string(port) : o.publicUrl;
        rserver::installMoreGamesRoutes(runner.server(), {o.moreGames, base});
        rserver::drawIconsAhead(rserver::kDefaultIconSize);
        what += "; more games from " + o.moreGames;
        // The page is forwarded to the same service that the verifier asks, so a token obtained
        // through /social is checked where it was issued.
        rserver::installWebFileRoutes(runner.server(), {o.webDir, o.socialUrl});
        what += "; the browser build from " + o.webDir;
    }
    // Comes before the line on stdout, because a script that waits for that line will connect as
    // soon as it sees it.
    runner.serve();
    std::printf("listening on http://%s:%d\n", o.host.c_str(), port);
    // Output to a pipe is buffered in blocks, so without the flush a waiting parent process would
    // not see the line while the server runs.
    std::fflush(stdout);
    rserver::logLine("rummy-server: " + what);

    int sig = 0;
    // The main thread sleeps here until one of the two blocked signals is pending. The mask stays
    // in place afterwards, so a second Ctrl-C does not cut the stop short.
    sigwait(&stopSignals, &sig);
    rserver::logLine(std::string("rummy-server: stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    // Must happen before the return: locals are destroyed in reverse order, so graph and store
    // would go before the runner whose routes were built on them.
    runner.stop();
    return 0;
}
