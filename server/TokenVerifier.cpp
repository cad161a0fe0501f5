/*
 * Takes an access token out of a request's Authorization header and finds whose account it is,
 * from a stored answer or by asking the social service. A check looks in the table under the lock,
 * asks the service with the lock released, then locks again to store a Valid or Refused answer.
 * The table is a map from token to entry plus a list of the same tokens in the order they were
 * stored. Each entry holds its place in that list, so map and list must change together under the
 * one mutex.
 */
#include "TokenVerifier.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>

#include "ServerLog.h"

namespace rserver {

namespace {

// The service's answer to /me is a small object; anything longer is not one.
constexpr size_t kMaxAnswerBytes = 4096;

bool tokenChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

}  // namespace

std::string bearerToken(const httplib::Request& req) {
    const std::string auth = req.get_header_value("Authorization");
    // Seven is the length of "Bearer " with its space: "Bearer abc" gives "abc", while "Bearerabc"
    // fails at index 6. A second space before the token stays in it and is turned down by
    // tokenChar.
    if (auth.size() < 7) return "";
    for (size_t i = 0; i < 6; ++i)
        if (std::tolower(static_cast<unsigned char>(auth[i])) != "bearer"[i]) return "";
    if (auth[6] != ' ') return "";
    std::string token = auth.substr(7);
    while (!token.empty() && token.back() == ' ') token.pop_back();
    if (token.empty() || token.size() > 512) return "";
    for (unsigned char c : token)
        if (!tokenChar(c)) return "";
    return token;
}

bool TokenVerifier::usableUrl(const std::string& url, std::string& why) {
    const bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
    const size_t hostAt = http ? 7 : https ? 8 : 0;
    if (!hostAt) {
        why = "the social service's address must start with http:// or https://";
        return false;
    }
    // Without a slash after the host, find gives npos and substr simply runs to the end of the
    // address.
    const std::string host = url.substr(hostAt, url.find('/', hostAt) - hostAt);
    if (host.empty() || host.find_first_of("@?# ") != std::string::npos) {
        why = "the social service's address has no usable host";
        return false;
    }
    return true;
}

TokenVerifier::TokenVerifier(Options options) : options_(std::move(options)) {
    // httplib::Client takes only scheme, host and port, so a path has to go into each request.
    // With host:3334/graph/ after the scheme, origin_ ends at 3334 and prefix_ becomes "/graph";
    // the last slash goes because ask() adds "/me" itself.
    std::string url = options_.socialUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    const size_t hostAt = url.find("://");
    const size_t pathAt = hostAt == std::string::npos ? std::string::npos : url.find('/', hostAt + 3);
    origin_ = url.substr(0, pathAt);
    prefix_ = pathAt == std::string::npos ? "" : url.substr(pathAt);
    // With a capacity of 0 the eviction loop in keep() would never end and would call front() on
    // an empty list.
    if (options_.capacity == 0) options_.capacity = 1;
}

TokenVerifier::TokenVerifier(const std::string& socialUrl) : TokenVerifier([&] {
    Options o;
    o.socialUrl = socialUrl;
    return o;
}()) {}

TokenCheck TokenVerifier::ask(const std::string& token) const {
    TokenCheck out;
    httplib::Client client(origin_);
    // Split into whole seconds and microseconds: 2500 ms becomes 2 s and 500000 us.
    const time_t sec = options_.timeoutMs / 1000;
    const time_t usec = (options_.timeoutMs % 1000) * 1000;
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_keep_alive(false);
    std::string body;
    bool tooLong = false;
    auto r = client.Get(
        prefix_ + "/me?fields=id", {{"Authorization", "Bearer " + token}},
        [](const httplib::Response&) { return true; },
        [&](const char* data, size_t n) {
            // Exactly 4096 bytes still pass. Returning false makes httplib give up the transfer.
            if (body.size() + n > kMaxAnswerBytes) {
                tooLong = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
    // Must come before the test of r: a transfer given up by the receiver also ends as an error
    // and would be reported as a service out of reach.
    if (tooLong) {
        out.status = TokenCheck::Status::Unavailable;
        out.why = "the social service's answer is longer than " + std::to_string(kMaxAnswerBytes) + " bytes";
        return out;
    }
    if (!r) {
        out.status = TokenCheck::Status::Unavailable;
        out.why = "the social service cannot be reached: " + httplib::to_string(r.error());
        return out;
    }
    // The graph refuses a token it does not know with 400 (an OAuth error);
    // anything else but 200 (a busy or failing service) says nothing of it.
    if (r->status == 400 || r->status == 401 || r->status == 403) {
        out.status = TokenCheck::Status::Refused;
        out.why = "the social service does not know the token";
        return out;
    }
    if (r->status != 200) {
        out.status = TokenCheck::Status::Unavailable;
        out.why = "the social service answered HTTP " + std::to_string(r->status);
        return out;
    }
    // The false makes a syntax error yield a discarded value instead of an exception. An empty id
    // is turned down too, because an empty user marks a refused token in the table.
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("id") || !j["id"].is_string() ||
        j["id"].get<std::string>().empty()) {
        out.status = TokenCheck::Status::Unavailable;
        out.why = "the social service's answer holds no account id";
        return out;
    }
    out.status = TokenCheck::Status::Valid;
    out.user = j["id"].get<std::string>();
    return out;
}

void TokenVerifier::keep(const std::string& token, const std::string& user, double seconds) {
    // Taken after the service has answered, so the time spent waiting does not shorten the entry's
    // life.
    const auto t = now();
    const auto until = t + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::lock_guard lock(m_);
    if (auto it = entries_.find(token); it != entries_.end()) {
        // Two threads may have asked about the same token; the later answer replaces the earlier.
        // The list node goes first, since its iterator is lost with the entry.
        order_.erase(it->second.age);
        entries_.erase(it);
    }
    if (entries_.size() >= options_.capacity) {
        for (auto it = order_.begin(); it != order_.end();) {
            auto e = entries_.find(*it);
            if (e->second.until <= t) {
                entries_.erase(e);
                it = order_.erase(it);
            } else {
                ++it;
            }
        }
        // Runs until one place is free for the new token. The map entry goes first because its key
        // is read from the list's front.
        while (entries_.size() >= options_.capacity) {
            entries_.erase(order_.front());
            order_.pop_front();
        }
    }
    order_.push_back(token);
    entries_.emplace(token, Entry{user, until, std::prev(order_.end())});
}

TokenCheck TokenVerifier::check(const std::string& token) {
    if (token.empty()) return {TokenCheck::Status::Refused, "", "no token"};
    {
        std::lock_guard lock(m_);
        if (auto it = entries_.find(token); it != entries_.end()) {
            if (it->second.until > now()) {
                if (it->second.user.empty()) return {TokenCheck::Status::Refused, "", "the token was refused"};
                return {TokenCheck::Status::Valid, it->second.user, ""};
            }
            // Expired: both halves are dropped, and the token is asked about again below.
            order_.erase(it->second.age);
            entries_.erase(it);
        }
    }
    // An Unavailable answer is not stored, so the next check of this token asks the service again.
    TokenCheck c = ask(token);
    if (c.status == TokenCheck::Status::Valid)
        keep(token, c.user, options_.validSeconds);
    else if (c.status == TokenCheck::Status::Refused)
        keep(token, "", options_.refusedSeconds);
    return c;
}

size_t TokenVerifier::cached() const {
    // Expired entries count as well until a check or a full table removes them.
    std::lock_guard lock(m_);
    return entries_.size();
}

}  // namespace rserver
