#pragma once
// The transport under Http: it carries the requests Http has checked and
// hands back their answers, which Http::pump() delivers on the main thread.
// The desktop's moves them with libcurl on a worker thread
// (HttpTransport.cpp); the browser's with the page's fetch
// (HttpTransportWeb.cpp). One of the two is built into a program.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Http.h"

namespace eng::http {

struct Job {
    uint64_t id = 0;
    bool post = false;
    std::string url;
    std::string body;
    HttpHeaders headers;
    long connectMs = 0;
    long totalMs = 0;
};

struct Finished {
    uint64_t id = 0;
    HttpResponse response;
};

class Transport {
public:
    virtual ~Transport() = default;
    // False when no request can be carried at all.
    virtual bool usable() const = 0;
    // Called on the main thread; the job's answer comes back in takeFinished.
    virtual void submit(Job job) = 0;
    // Moves the answers that arrived since the last call into out.
    virtual void takeFinished(std::vector<Finished>& out) = 0;
};

// The transport of this program; its destruction abandons the transfers
// under way (their answers never come).
std::unique_ptr<Transport> makeTransport();

// Whether headers hold one named lowerName, in any case.
bool hasHeader(const HttpHeaders& headers, std::string_view lowerName);

inline constexpr long kMaxRedirects = 10;
inline constexpr const char* kUserAgent = "rummy-engine/1.0";

}  // namespace eng::http
