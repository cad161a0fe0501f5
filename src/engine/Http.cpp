/*
 * Keeps the main thread's side of web requests. Each request gets an id and has its callback
 * stored, then is either refused on the spot or handed to the transport, which is created on first
 * need. Refusals and finished answers meet again in pump, which matches them to callbacks by id
 * and runs these. The shared state has no lock, so the calls must all come from one thread. The
 * address helpers check an address or strip it for logging without touching that state.
 */
#include "engine/Http.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/HttpTransport.h"
#include "engine/ImageCodec.h"
#include "engine/Log.h"

namespace eng {
namespace {

constexpr long kDefaultConnectMs = 10'000;
constexpr long kDefaultTotalMs = 30'000;

using http::Finished;
using http::Job;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isWebUrl(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// Header names are HTTP tokens; values may not break the header line.
bool validHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
        if (!ok) return false;
    }
    // A line break would end the header and turn the rest of the value into another one; a zero
    // byte would cut the text short once it is passed on as a C string.
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// Text for a log line: control characters replaced, length bounded.
std::string printable(std::string_view text) {
    // A text of 300 characters comes out as its first 200 plus "...".
    std::string out(text.substr(0, 200));
    if (text.size() > 200) out += "...";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// What is kept for a request until its answer is delivered. done may be empty; the answer is then
// consumed without a call.
struct Waiting {
    Http::Done done;
    std::string what;  // method and loggable address
};

// Main-thread state.
struct State {
    std::unique_ptr<http::Transport> worker;
    std::unordered_map<uint64_t, Waiting> waiting;
    std::vector<Finished> refused;  // failed before reaching the worker
    // Starts at 1 so that no id is 0, and is not reset by stop(), so an id from before a shutdown
    // is not given out again.
    uint64_t nextId = 1;
    long connectMs = kDefaultConnectMs;
    long totalMs = kDefaultTotalMs;
    bool offline = false;

    ~State() { stop(); }

    // The worker goes first, so that no transfer is still running when the callbacks are dropped.
    // Time limits and the offline flag survive.
    void stop() {
        worker.reset();
        waiting.clear();
        refused.clear();
    }
};

State& state() {
    static State s;
    return s;
}

// Registers the callback before any check, so a refused request also has an id and is answered by
// pump like the others, never from inside this call.
uint64_t submit(Job job, Http::Done done) {
    State& s = state();
    job.id = s.nextId++;
    job.connectMs = s.connectMs;
    job.totalMs = s.totalMs;
    const uint64_t id = job.id;
    s.waiting.emplace(id, Waiting{std::move(done), std::string(job.post ? "POST " : "GET ") + urlForLog(job.url)});

    auto refuse = [&](std::string why) {
        HttpResponse r;
        r.error = std::move(why);
        s.refused.push_back({id, std::move(r)});
        return id;
    };
    if (!isWebUrl(job.url)) return refuse("only http and https addresses are allowed");
    if (s.offline) return refuse("offline");
    // The new request is already counted here, hence ">": with a limit of 64, the 64th passes and
    // the 65th is refused. Refused requests count too until pump has answered them.
    if (s.waiting.size() > Http::kMaxInFlight)
        return refuse("more than " + std::to_string(Http::kMaxInFlight) + " requests are waiting for an answer");
    for (const auto& [name, value] : job.headers)
        if (!validHeader(name, value)) return refuse("invalid request header \"" + printable(name) + "\"");

    if (!s.worker) s.worker = http::makeTransport();
    // An unusable transport is discarded, so the next request tries to create one afresh.
    if (!s.worker->usable()) {
        s.worker.reset();
        return refuse("web requests are not available");
    }
    s.worker->submit(std::move(job));
    return id;
}

}  // namespace

namespace http {

// Equal length plus a matching prefix means the whole name is equal. lowerName must be lower case.
bool hasHeader(const HttpHeaders& headers, std::string_view lowerName) {
    for (const auto& [name, value] : headers)
        if (name.size() == lowerName.size() && startsWithNoCase(name, lowerName)) return true;
    return false;
}

}  // namespace http

std::string urlForLog(const std::string& url) {
    std::string out;
    size_t pos = 0;
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        const size_t hostStart = scheme + 3;
        size_t hostEnd = url.find_first_of("/?#", hostStart);
        if (hostEnd == std::string::npos) hostEnd = url.size();
        // The search runs backwards from the end of the host part, so an @ in the path or query is
        // not taken for the end of a user name.
        size_t at = url.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
        const size_t from = (at != std::string::npos && at >= hostStart) ? at + 1 : hostStart;
        out = url.substr(0, hostStart) + url.substr(from, hostEnd - from);
        pos = hostEnd;
    }
    const size_t end = url.find_first_of("?#", pos);
    out += url.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    return printable(out);
}

// Checks run from the outside in, and the first problem found is returned. The scheme test must
// stay first, because the search for "://" below relies on it being there.
std::string webAddressProblem(std::string_view url) {
    const std::string shown = printable(std::string(url.substr(0, 200)));
    const std::string text(url);
    if (!isWebUrl(text)) return "needs an http:// or https:// address, not '" + shown + "'";
    // As unsigned values, bytes from 0x80 up are not mistaken for control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the address '" + shown + "' holds a space or a control character";
    const size_t hostStart = url.find("://") + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
    // The user name part goes first, as its colon would otherwise start the port: "u:p@host:80"
    // becomes "host:80".
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    bool hasPort = false;
    // A bracketed host may hold colons of its own: "[::1]:8080" gives the host "::1" and the port
    // "8080".
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return "the address '" + shown + "' has an unclosed [ in its host";
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return "the address '" + shown + "' has stray text after its host";
        hasPort = !rest.empty();
        if (hasPort) port = rest.substr(1);
    } else if (size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        hasPort = true;
    }
    if (host.empty()) return "the address '" + shown + "' has no host";
    if (hasPort) {
        // Five digits at most keep stol in range. An empty or non-numeric port becomes 0 and fails
        // the range test, as 99999 does.
        const bool digits = !port.empty() && port.size() <= 5 &&
                            std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
        const long value = digits ? std::stol(std::string(port)) : 0;
        if (value < 1 || value > 65535)
            return "the port '" + printable(std::string(port.substr(0, 20))) + "' of '" + shown +
                   "' is not a number from 1 to 65535";
    }
    return {};
}

uint64_t Http::get(const std::string& url, Done done, HttpHeaders headers) {
    Job job;
    job.url = url;
    job.headers = std::move(headers);
    return submit(std::move(job), std::move(done));
}

uint64_t Http::post(const std::string& url, std::string body, HttpHeaders headers, Done done) {
    Job job;
    job.post = true;
    job.url = url;
    job.body = std::move(body);
    job.headers = std::move(headers);
    return submit(std::move(job), std::move(done));
}

// Wraps done in a callback for a plain GET, so decoding takes place inside pump and its cost falls
// on the main thread.
uint64_t Http::getPicture(const std::string& url, PictureDone done) {
    std::string name = urlForLog(url);
    return get(url, [done = std::move(done), name = std::move(name)](const HttpResponse& r) {
        if (!r.ok) {
            if (done) done(nullptr, r);
            return;
        }
        std::shared_ptr<Picture> pic = decodeImage(std::vector<uint8_t>(r.body.begin(), r.body.end()));
        if (!pic) {
            // The answer is const, so the failure is noted on a copy, which keeps the status and
            // body.
            HttpResponse bad = r;
            bad.ok = false;
            bad.error = "downloaded picture could not be decoded";
            Log::warning("Picture download failed: " + name + ": " + bad.error);
            if (done) done(nullptr, bad);
            return;
        }
        pic->name = name;
        if (done) done(std::move(pic), r);
    });
}

int Http::pump() {
    State& s = state();
    std::vector<Finished> batch;
    // The list is swapped out, so a request refused during a callback below waits for the next
    // pump instead of changing the batch being walked.
    batch.swap(s.refused);
    if (s.worker) s.worker->takeFinished(batch);
    int ran = 0;
    for (auto& f : batch) {
        // Looked up one at a time: a callback may start requests or shut down.
        auto it = s.waiting.find(f.id);
        // After a shutdown inside a callback nothing is waiting any more, and the rest of the
        // batch is skipped here.
        if (it == s.waiting.end()) continue;
        Waiting w = std::move(it->second);
        // Erased before the callback runs, so waiting(id) is already false inside it and the
        // callback may change the map freely.
        s.waiting.erase(it);
        // A diagnostic line only: offline, the connectivity probe fails every
        // few seconds, and its callers decide what a failure means.
        if (!f.response.ok && Log::wanted()) Log::info("Web request failed: " + w.what + ": " + f.response.error);
        ++ran;
        if (!w.done) continue;
        // An exception stops at this request, so the remaining answers of the batch are still
        // delivered.
        try {
            w.done(f.response);
        } catch (const std::exception& e) {
            Log::error("Web request callback failed: " + w.what + ": " + e.what());
        } catch (...) {
            Log::error("Web request callback failed: " + w.what);
        }
    }
    return ran;
}

int Http::pending() { return static_cast<int>(state().waiting.size()); }

bool Http::waiting(uint64_t id) { return state().waiting.count(id) > 0; }

void Http::shutdown() { state().stop(); }

void Http::setOffline(bool offline) { state().offline = offline; }
bool Http::offline() { return state().offline; }

// Negative limits become 0. Each job copied its limits when it was submitted, so requests under
// way keep theirs.
void Http::setTimeouts(long connectMs, long totalMs) {
    State& s = state();
    s.connectMs = connectMs < 0 ? 0 : connectMs;
    s.totalMs = totalMs < 0 ? 0 : totalMs;
}

}  // namespace eng
