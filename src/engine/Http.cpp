#include "engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/ImageCodec.h"
#include "engine/Log.h"

namespace eng {
namespace {

constexpr long kDefaultConnectMs = 10'000;
constexpr long kDefaultTotalMs = 30'000;
constexpr long kMaxRedirects = 10;
constexpr const char* kUserAgent = "rummy-engine/1.0";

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
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

bool hasHeader(const HttpHeaders& headers, std::string_view lowerName) {
    for (const auto& [name, value] : headers)
        if (name.size() == lowerName.size() && startsWithNoCase(name, lowerName)) return true;
    return false;
}

// Text for a log line: control characters replaced, length bounded.
std::string printable(std::string_view text) {
    std::string out(text.substr(0, 200));
    if (text.size() > 200) out += "...";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// One transfer owned by the worker thread.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t len = size * count;
    if (t->received.size() + len > Http::kMaxBodyBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->received.append(data, len);
    return len;
}

// The worker: one thread driving a curl multi handle. Jobs come in and
// answers go out through mutex-guarded queues; the callbacks never leave the
// main thread.
class Worker {
public:
    Worker() {
        multi_ = curl_multi_init();
        if (multi_) thread_ = std::thread([this] { run(); });
    }
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        if (multi_) curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
        if (multi_) curl_multi_cleanup(multi_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    bool usable() const { return multi_ != nullptr; }

    void submit(Job job) {
        {
            std::lock_guard<std::mutex> lock(m_);
            incoming_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

    void takeFinished(std::vector<Finished>& out) {
        std::lock_guard<std::mutex> lock(m_);
        for (auto& f : finished_) out.push_back(std::move(f));
        finished_.clear();
    }

private:
    void run() {
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
        for (;;) {
            std::deque<Job> jobs;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (stop_) break;
                jobs.swap(incoming_);
            }
            for (auto& job : jobs) {
                auto t = std::make_unique<Transfer>();
                t->job = std::move(job);
                std::string why;
                if (setUp(*t, why) && curl_multi_add_handle(multi_, t->easy) == CURLM_OK) {
                    CURL* key = t->easy;
                    active.emplace(key, std::move(t));
                } else {
                    HttpResponse r;
                    r.error = why.empty() ? "could not start the request" : why;
                    finish(t->job.id, std::move(r));
                }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                const CURLcode rc = msg->data.result;
                auto it = active.find(easy);
                curl_multi_remove_handle(multi_, easy);
                if (it == active.end()) continue;
                finish(it->second->job.id, answer(*it->second, rc));
                active.erase(it);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, t] : active) curl_multi_remove_handle(multi_, easy);
        active.clear();
    }

    static bool setUp(Transfer& t, std::string& why) {
        t.easy = curl_easy_init();
        if (!t.easy) {
            why = "could not create a transfer";
            return false;
        }
        CURL* e = t.easy;
        for (const auto& [name, value] : t.job.headers) {
            // "Name;" is curl's way of sending a header with an empty value.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            curl_slist* next = curl_slist_append(t.headers, line.c_str());
            if (!next) {
                why = "out of memory for headers";
                return false;
            }
            t.headers = next;
        }
        if (t.job.post) {
            // Send the body at once instead of waiting for a 100-continue,
            // and label a raw body as such unless the caller named its type.
            std::vector<const char*> extra = {"Expect:"};
            if (!hasHeader(t.job.headers, "content-type")) extra.push_back("Content-Type: application/octet-stream");
            for (const char* line : extra) {
                curl_slist* next = curl_slist_append(t.headers, line);
                if (!next) {
                    why = "out of memory for headers";
                    return false;
                }
                t.headers = next;
            }
        }
        bool ok = true;
        auto set = [&](CURLcode rc) { ok = ok && rc == CURLE_OK; };
        set(curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str()));
        set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
        set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
        set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
        set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects));
        set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
        // Abandoning a transfer never waits for its name lookup to end.
        set(curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
        set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.job.connectMs));
        set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.job.totalMs));
        set(curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent));
        set(curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""));
        set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Http::kMaxBodyBytes)));
        set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error));
        set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody));
        set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
        if (t.headers) set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));
        if (t.job.post) {
            set(curl_easy_setopt(e, CURLOPT_POST, 1L));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.job.body.size())));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.job.body.data()));
        }
        if (!ok) why = "unsupported request options";
        return ok;
    }

    // The same text for every answer cut off at the size limit, written once.
    static const std::string& tooLargeMessage() {
        static const std::string text = [] {
            std::string s = "answer larger than ";
            s += std::to_string(Http::kMaxBodyBytes);
            s += " bytes";
            return s;
        }();
        return text;
    }

    static HttpResponse answer(Transfer& t, CURLcode rc) {
        HttpResponse r;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        if (rc != CURLE_OK) {
            r.ok = false;
            if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
                r.error = tooLargeMessage();
            else
                r.error = t.error[0] ? t.error : curl_easy_strerror(rc);
            return r;
        }
        r.body = std::move(t.received);
        r.ok = status >= 200 && status < 300;
        if (!r.ok) r.error = "HTTP status " + std::to_string(status);
        return r;
    }

    void finish(uint64_t id, HttpResponse r) {
        std::lock_guard<std::mutex> lock(m_);
        finished_.push_back({id, std::move(r)});
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex m_;
    std::deque<Job> incoming_;     // guarded by m_
    std::vector<Finished> finished_;  // guarded by m_
    bool stop_ = false;               // guarded by m_
};

struct Waiting {
    Http::Done done;
    std::string what;  // method and loggable address
};

// Main-thread state.
struct State {
    std::unique_ptr<Worker> worker;
    std::unordered_map<uint64_t, Waiting> waiting;
    std::vector<Finished> refused;  // failed before reaching the worker
    uint64_t nextId = 1;
    long connectMs = kDefaultConnectMs;
    long totalMs = kDefaultTotalMs;
    bool offline = false;

    ~State() { stop(); }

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

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
    if (s.waiting.size() > Http::kMaxInFlight)
        return refuse("more than " + std::to_string(Http::kMaxInFlight) + " requests are waiting for an answer");
    for (const auto& [name, value] : job.headers)
        if (!validHeader(name, value)) return refuse("invalid request header \"" + printable(name) + "\"");

    initCurl();
    if (!s.worker) s.worker = std::make_unique<Worker>();
    if (!s.worker->usable()) {
        s.worker.reset();
        return refuse("web requests are not available");
    }
    s.worker->submit(std::move(job));
    return id;
}

}  // namespace

std::string urlForLog(const std::string& url) {
    std::string out;
    size_t pos = 0;
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        const size_t hostStart = scheme + 3;
        size_t hostEnd = url.find_first_of("/?#", hostStart);
        if (hostEnd == std::string::npos) hostEnd = url.size();
        size_t at = url.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
        const size_t from = (at != std::string::npos && at >= hostStart) ? at + 1 : hostStart;
        out = url.substr(0, hostStart) + url.substr(from, hostEnd - from);
        pos = hostEnd;
    }
    const size_t end = url.find_first_of("?#", pos);
    out += url.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    return printable(out);
}

std::string webAddressProblem(std::string_view url) {
    const std::string shown = printable(std::string(url.substr(0, 200)));
    const std::string text(url);
    if (!isWebUrl(text)) return "needs an http:// or https:// address, not '" + shown + "'";
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the address '" + shown + "' holds a space or a control character";
    const size_t hostStart = url.find("://") + 3;
    size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == std::string_view::npos) hostEnd = url.size();
    std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    bool hasPort = false;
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

uint64_t Http::getPicture(const std::string& url, PictureDone done) {
    std::string name = urlForLog(url);
    return get(url, [done = std::move(done), name = std::move(name)](const HttpResponse& r) {
        if (!r.ok) {
            if (done) done(nullptr, r);
            return;
        }
        std::shared_ptr<Picture> pic = decodeImage(std::vector<uint8_t>(r.body.begin(), r.body.end()));
        if (!pic) {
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
    batch.swap(s.refused);
    if (s.worker) s.worker->takeFinished(batch);
    int ran = 0;
    for (auto& f : batch) {
        // Looked up one at a time: a callback may start requests or shut down.
        auto it = s.waiting.find(f.id);
        if (it == s.waiting.end()) continue;
        Waiting w = std::move(it->second);
        s.waiting.erase(it);
        // A diagnostic line only: offline, the connectivity probe fails every
        // few seconds, and its callers decide what a failure means.
        if (!f.response.ok && Log::wanted()) Log::info("Web request failed: " + w.what + ": " + f.response.error);
        ++ran;
        if (!w.done) continue;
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

void Http::setTimeouts(long connectMs, long totalMs) {
    State& s = state();
    s.connectMs = connectMs < 0 ? 0 : connectMs;
    s.totalMs = totalMs < 0 ? 0 : totalMs;
}

}  // namespace eng
