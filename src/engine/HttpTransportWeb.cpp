// The browser's transport: each request is one fetch of the page. Its
// answer arrives from the browser's event loop between two frames and waits
// in a list for the next Http::pump(), so callbacks run where they run on
// the desktop. The browser follows redirects, checks certificates and
// decompresses on its own.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/HttpTransport.h"

namespace eng::http {
namespace {

class Fetcher;

// What one fetch in flight needs until its answer is taken in.
struct InFlight {
    Fetcher* owner = nullptr;
    uint64_t id = 0;
    std::string body;                 // kept alive while the browser sends it
    std::vector<std::string> strings; // header names and values
    std::vector<const char*> headers; // pointers into strings, null-terminated
};

class Fetcher : public Transport {
public:
    ~Fetcher() override {
        // Closing a fetch still under way runs its error callback: the
        // callback finds no user data and leaves.
        for (auto& [fetch, flight] : flights_) {
            fetch->userData = nullptr;
            emscripten_fetch_close(fetch);
        }
    }

    bool usable() const override { return true; }

    void submit(Job job) override {
        auto flight = std::make_unique<InFlight>();
        flight->owner = this;
        flight->id = job.id;
        flight->body = std::move(job.body);
        for (auto& [name, value] : job.headers) {
            flight->strings.push_back(name);
            flight->strings.push_back(value);
        }
        if (job.post && !hasHeader(job.headers, "content-type")) {
            flight->strings.emplace_back("Content-Type");
            flight->strings.emplace_back("application/octet-stream");
        }
        for (const auto& s : flight->strings) flight->headers.push_back(s.c_str());
        flight->headers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, job.post ? "POST" : "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned long>(job.totalMs);
        attr.requestHeaders = flight->headers.data();
        if (job.post) {
            attr.requestData = flight->body.data();
            attr.requestDataSize = flight->body.size();
        }
        attr.onsuccess = &Fetcher::onDone;
        attr.onerror = &Fetcher::onDone;
        attr.userData = flight.get();
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, job.url.c_str());
        if (!fetch) {
            HttpResponse r;
            r.error = "the browser refused the request";
            finished_.push_back({job.id, std::move(r)});
            return;
        }
        flights_.emplace(fetch, std::move(flight));
    }

    void takeFinished(std::vector<Finished>& out) override {
        for (auto& f : finished_) out.push_back(std::move(f));
        finished_.clear();
    }

private:
    static void onDone(emscripten_fetch_t* fetch) {
        auto* flight = static_cast<InFlight*>(fetch->userData);
        if (!flight) return;  // abandoned by the destructor
        Fetcher* self = flight->owner;
        HttpResponse r;
        r.status = fetch->status;
        if (fetch->status == 0) {
            // No answer: the network, the browser's own checks (another
            // origin without its consent) or the time limit.
            r.error = fetch->statusText[0] ? fetch->statusText : "no answer from the server";
        } else if (fetch->numBytes > Http::kMaxBodyBytes) {
            r.error = "answer larger than " + std::to_string(Http::kMaxBodyBytes) + " bytes";
        } else {
            r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
            r.ok = fetch->status >= 200 && fetch->status < 300;
            if (!r.ok) r.error = "HTTP status " + std::to_string(fetch->status);
        }
        self->finished_.push_back({flight->id, std::move(r)});
        fetch->userData = nullptr;
        self->flights_.erase(fetch);
        emscripten_fetch_close(fetch);
    }

    std::unordered_map<emscripten_fetch_t*, std::unique_ptr<InFlight>> flights_;
    std::vector<Finished> finished_;
};

}  // namespace

std::unique_ptr<Transport> makeTransport() { return std::make_unique<Fetcher>(); }

}  // namespace eng::http
