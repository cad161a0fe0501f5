/*
 * Carries out web transfers with libcurl on one background thread. A submitted job enters a queue
 * and wakes the thread, which sets up a transfer for it, drives all transfers together and turns
 * each completed one into an answer. Answers wait in a second queue until the main thread collects
 * them. One mutex guards both queues and the stop flag, while the transfers themselves belong to
 * the thread alone. Destruction stops the thread before the curl handle is released, and
 * unfinished work gets no answer.
 */
#include "engine/HttpTransport.h"

#include <curl/curl.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace eng::http {
namespace {

// One transfer owned by the worker thread.
struct Transfer {
    // Must live as long as the transfer: curl reads the body of a post from here without copying
    // it.
    Job job;
    CURL* easy = nullptr;
    // Owned here, as curl only borrows the list.
    curl_slist* headers = nullptr;
    std::string received;
    // Tells a stop at the size limit apart from other write errors, since curl reports both with
    // the same code.
    bool tooLarge = false;
    // curl writes its message here, so the buffer must outlive the handle.
    char error[CURL_ERROR_SIZE] = {};

    // The handle goes before the list it refers to. It must have been taken out of the multi
    // handle by then.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // These bytes are already decompressed, so the limit holds for the unpacked body, and a small
    // compressed answer can still exceed it. A body of exactly the limit is accepted.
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
class Worker : public Transport {
public:
    Worker() {
        multi_ = curl_multi_init();
        // Started in the constructor's body, when the mutex, the queues and the multi handle exist
        // for run() to use.
        if (multi_) thread_ = std::thread([this] { run(); });
    }
    // The order matters: set the flag, wake the thread so it sees the flag without waiting out its
    // poll, join it, and only then free the multi handle it was using.
    ~Worker() override {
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

    bool usable() const override { return multi_ != nullptr; }

    // Call only when usable() is true. curl_multi_wakeup is the multi call that curl allows from
    // another thread.
    void submit(Job job) override {
        {
            std::lock_guard<std::mutex> lock(m_);
            incoming_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

    // Appends, so entries already in out stay ahead of these.
    void takeFinished(std::vector<Finished>& out) override {
        std::lock_guard<std::mutex> lock(m_);
        for (auto& f : finished_) out.push_back(std::move(f));
        finished_.clear();
    }

private:
    void run() {
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
        for (;;) {
            // Jobs are swapped out under the lock and set up after it is released, so the main
            // thread is not held up by curl. Jobs still queued when the stop flag is seen are
            // dropped.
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
                    // Read before the move, because arguments may be evaluated in either order.
                    // The Transfer itself stays at its heap address, which curl was given for the
                    // body callback and error buffer.
                    CURL* key = t->easy;
                    active.emplace(key, std::move(t));
                } else {
                    HttpResponse r;
                    // why is empty when setup succeeded but the multi handle refused the transfer.
                    r.error = why.empty() ? "could not start the request" : why;
                    finish(t->job.id, std::move(r));
                }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Handle and result are copied out first, as the message is no longer valid once
                // the handle is removed.
                CURL* easy = msg->easy_handle;
                const CURLcode rc = msg->data.result;
                auto it = active.find(easy);
                curl_multi_remove_handle(multi_, easy);
                if (it == active.end()) continue;
                // The answer is built before the erase, which destroys the handle and the received
                // body.
                finish(it->second->job.id, answer(*it->second, rc));
                active.erase(it);
            }
            // Sleeps for up to a second, or until there is network activity or a wakeup. A wakeup
            // sent before the poll begins makes it return at once, so a job queued just now is not
            // left waiting.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        // Each handle has to leave the multi handle before its Transfer frees it.
        for (auto& [easy, t] : active) curl_multi_remove_handle(multi_, easy);
        active.clear();
    }

    // On failure the half-filled Transfer needs no cleaning up here, as its destructor frees
    // whatever was created.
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
            // A failed append returns null and leaves the old list alone, so t.headers is replaced
            // only after success; otherwise the list would be lost.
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
        // One rejected option makes ok false for good, so a transfer never starts with a
        // restriction such as the protocol list missing.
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
        // The size is given explicitly, so a body may contain zero bytes.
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
        // Asked for before looking at rc, so a transfer that broke off after its headers still
        // reports its status.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        if (rc != CURLE_OK) {
            r.ok = false;
            // Two ways to hit the limit: onBody stopped the transfer, or curl itself gave up
            // because of the file size.
            if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
                r.error = tooLargeMessage();
            else
                r.error = t.error[0] ? t.error : curl_easy_strerror(rc);
            return r;
        }
        // Moved out for error statuses too: a 404 gives ok == false and "HTTP status 404" with its
        // body kept, while a 204 counts as ok.
        r.body = std::move(t.received);
        r.ok = status >= 200 && status < 300;
        if (!r.ok) r.error = "HTTP status " + std::to_string(status);
        return r;
    }

    // Takes the mutex itself, so it must not be called with m_ held, which would deadlock.
    void finish(uint64_t id, HttpResponse r) {
        std::lock_guard<std::mutex> lock(m_);
        finished_.push_back({id, std::move(r)});
    }

    // Set once before the thread starts, so both threads may read the pointer without the lock.
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex m_;
    std::deque<Job> incoming_;     // guarded by m_
    std::vector<Finished> finished_;  // guarded by m_
    bool stop_ = false;               // guarded by m_
};

}  // namespace

std::unique_ptr<Transport> makeTransport() {
    // curl's global setup has to precede the first handle and is done once per process, however
    // often a worker is stopped and made again.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_unique<Worker>();
}

}  // namespace eng::http
