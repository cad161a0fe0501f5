#pragma once
// Web requests. Transfers run on a worker thread; their answers are handed to
// the main thread: every callback runs inside Http::pump(), which the
// engine's frame loop calls once per frame wherever it runs (window,
// headless, simulations, tests). Every call here is made from the main thread.
//
// Only http:// and https:// addresses are fetched (redirects included), TLS
// certificates are verified, and a failure never throws: it arrives as an
// answer with ok == false and a log line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Picture.h"

namespace eng {

struct HttpResponse {
    bool ok = false;    // transport succeeded and the status is 2xx
    long status = 0;    // HTTP status, 0 when no answer arrived
    std::string body;   // answer body (also kept for non-2xx answers)
    std::string error;  // why ok is false; empty when ok
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class Http {
public:
    using Done = std::function<void(const HttpResponse&)>;
    using PictureDone = std::function<void(Sprite /*null on failure*/, const HttpResponse&)>;

    // Each returns the request's id (never 0).
    static uint64_t get(const std::string& url, Done done, HttpHeaders headers = {});
    static uint64_t post(const std::string& url, std::string body, HttpHeaders headers, Done done);
    // GET of a PNG or JPEG picture, decoded on the main thread. A body that
    // does not decode gives a null sprite and ok == false.
    static uint64_t getPicture(const std::string& url, PictureDone done);

    // Runs the callbacks of finished requests; returns how many ran.
    static int pump();
    // Requests whose callback has not run yet.
    static int pending();
    // Whether request id's callback is still to run (false once it has run,
    // or was dropped by shutdown()).
    static bool waiting(uint64_t id);
    // Stops the worker, abandoning transfers and dropping their callbacks;
    // it never waits for the network (a name lookup under way is left to end
    // on its own). Safe to call more than once; a later request starts a new
    // worker.
    static void shutdown();
    // While offline, every request started fails at once (its answer,
    // ok == false with the error "offline", comes with the next pump): no
    // transfer is made and no worker is started. For runs that must not use
    // the network, such as simulations; off by default.
    static void setOffline(bool offline);
    static bool offline();
    // Limits for requests started from now on, in milliseconds (0 = none).
    // Defaults: 10 s to connect, 30 s in all.
    static void setTimeouts(long connectMs, long totalMs);

    // Largest answer body accepted; a longer one fails the request.
    static constexpr size_t kMaxBodyBytes = 32u << 20;
    // Requests waiting for their answer at one time; one more fails at once
    // (its answer, ok == false, comes with the next pump).
    static constexpr size_t kMaxInFlight = 64;
};

// The address with any user name, password, query and fragment removed: safe
// to write to the log (queries often carry tokens).
std::string urlForLog(const std::string& url);

// Why url is not a usable web address, "" when it is one: an http:// or
// https:// address (the scheme in any case) with a host, a port (when given)
// of 1 to 65535 written in digits only, and no spaces or control
// characters anywhere.
std::string webAddressProblem(std::string_view url);

}  // namespace eng
