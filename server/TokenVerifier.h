#pragma once
// Whose access token is this? The record routes take the social platform's
// access token ("Authorization: Bearer TOKEN") and ask the social service
// itself: GET <social>/me?fields=id with the same header. Its answer is kept
// for a short while so that a player's requests do not each cost a call:
//
//   - a token the service vouched for: validSeconds (its account id);
//   - a token the service refused (unknown, expired, logged out): refusedSeconds;
//   - a service that could not be reached or failed (5xx): never kept.
//
// The table holds at most `capacity` tokens; when full, expired entries go
// first, then the oldest. A token logged out or expired at the service may
// thus still be taken for up to validSeconds. Tokens are never logged.
//
// check() may be called from many request threads at once; the call to the
// service is made outside the lock (two threads asking for the same new
// token at once may both ask the service).
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace httplib {
struct Request;
}

namespace rserver {

struct TokenCheck {
    enum class Status {
        Valid,        // user is the token's account
        Refused,      // the service does not know the token (or it has expired)
        Unavailable,  // the service could not be asked; why says so
    };
    Status status = Status::Refused;
    std::string user;
    std::string why;
};

// The token of "Authorization: Bearer TOKEN" (the scheme in any case); ""
// when there is none or it is not a plausible token (at most 512 bytes of
// letters, digits and -._~+/=).
std::string bearerToken(const httplib::Request& req);

struct TokenVerifierOptions {
    std::string socialUrl;  // http(s)://host[:port][/path], the service's base address
    double validSeconds = 30;
    double refusedSeconds = 5;
    size_t capacity = 4096;
    int timeoutMs = 3000;  // to connect, and to read the answer
    std::function<std::chrono::steady_clock::time_point()> now;  // tests; the steady clock by default
};

class TokenVerifier {
public:
    using Clock = std::chrono::steady_clock;
    using Options = TokenVerifierOptions;

    // False (with the reason) when the address is not an http(s) one.
    static bool usableUrl(const std::string& url, std::string& why);

    explicit TokenVerifier(Options options);
    // The defaults, asking the service at socialUrl.
    explicit TokenVerifier(const std::string& socialUrl);
    TokenCheck check(const std::string& token);
    // Tokens in the table (tests).
    size_t cached() const;
    const std::string& socialUrl() const { return options_.socialUrl; }

private:
    struct Entry {
        std::string user;  // "" = refused
        Clock::time_point until;
        std::list<std::string>::iterator age;
    };
    TokenCheck ask(const std::string& token) const;
    void keep(const std::string& token, const std::string& user, double seconds);
    Clock::time_point now() const { return options_.now ? options_.now() : Clock::now(); }

    Options options_;
    std::string origin_, prefix_;  // "http://host:port", "/path"
    mutable std::mutex m_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> order_;  // oldest first
};

}  // namespace rserver
