// The desktop's secret service, through libsecret on a worker thread.
#include <dlfcn.h>
#include <libsecret/secret.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "platform/Overlay.h"
#include "platform/SecretStore.h"

namespace platform {

namespace {

// libsecret, loaded by the worker when it first needs it: a run that keeps
// no secret (headless, tests, tools) never maps it and the D-Bus libraries
// it brings.
struct SecretLibrary {
    void* handle = nullptr;
    // The types are taken from the libsecret header at compile time, while the addresses are
    // filled in by load().
    decltype(&secret_password_store_sync) storeSync = nullptr;
    decltype(&secret_password_lookup_sync) lookupSync = nullptr;
    decltype(&secret_password_clear_sync) clearSync = nullptr;
    decltype(&secret_password_free) passwordFree = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    SecretSchema schema{};

    // False when the library or any one of the symbols is missing; the object must not be used
    // then.
    bool load() {
        handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        bool all = true;
        // Looks up one symbol and casts it to its field's own type. dlsym on a handle also
        // searches the library's dependencies, which is how the GLib function is found.
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            all = all && fn;
        };
        get(storeSync, "secret_password_store_sync");
        get(lookupSync, "secret_password_lookup_sync");
        get(clearSync, "secret_password_clear_sync");
        get(passwordFree, "secret_password_free");
        get(errorFree, "g_error_free");  // GLib, which libsecret brings
        // libsecret matches this name along with the attributes, so entries stored under another
        // schema name would no longer be found.
        schema.name = "org.rummy.Secret";
        schema.flags = SECRET_SCHEMA_NONE;
        schema.attributes[0].name = "name";
        schema.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        schema.attributes[1].name = nullptr;
        return all;
    }
    // Stays loaded to the end of the process (see NotifyLibrary).
};

// Accepts null, as a call can fail without filling in an error.
std::string errorText(GError* err) { return err && err->message ? err->message : "no reason given"; }

}  // namespace

// One thread carries out the operations in the order they were pushed. Results wait in answers_
// and lines_ until deliver() collects them on the main thread, so callbacks and logging never run
// on the worker.
class DesktopSecretStore::Worker {
public:
    Worker() : thread_([this] { run(); }) {}
    ~Worker() {
        {
            // Set under the lock; otherwise the worker could test the condition, miss the
            // notification and sleep on, and join() would never return.
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();  // finishes what is queued first
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    enum class Kind { Store, Lookup, Forget };
    struct Op {
        Kind kind;
        // The name is the lookup attribute and the label is the text for people and the log;
        // secret is filled for Store only, done for Lookup only.
        std::string name, label, secret;
        Found done;
    };

    void push(Op op) {
        {
            std::lock_guard lock(m_);
            queue_.push_back(std::move(op));
        }
        cv_.notify_one();
    }

    // Main thread: the answers and the log lines of the operations done.
    void deliver() {
        std::vector<std::pair<Found, std::optional<std::string>>> answers;
        std::vector<std::string> lines;
        {
            // Only the swap happens under the lock. A callback may call lookup() again, which
            // locks the same mutex in push() and would deadlock if it were still held.
            std::lock_guard lock(m_);
            answers = std::exchange(answers_, {});
            lines = std::exchange(lines_, {});
        }
        for (const auto& line : lines) eng::Log::info(line);
        for (auto& [done, secret] : answers)
            if (done) done(std::move(secret));
    }

private:
    void run() {
        for (;;) {
            Op op;
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                // Woken with an empty queue means stop_ is set; while operations remain they are
                // carried out first.
                if (queue_.empty()) break;
                op = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs without the lock, so push() and deliver() on the main thread don't wait for
            // D-Bus.
            std::optional<std::string> found;
            std::string line = carryOut(op, found);
            std::lock_guard lock(m_);
            if (!line.empty()) lines_.push_back(std::move(line));
            // Each lookup gets an answer, an empty one when nothing was found or the service
            // failed.
            if (op.kind == Kind::Lookup) answers_.emplace_back(std::move(op.done), std::move(found));
        }
    }

    // One operation against the service; the log line it leaves ("" for
    // none). Never a secret in the line.
    std::string carryOut(const Op& op, std::optional<std::string>& found) {
        // A failed load leaves lib_ null, so the next operation tries again, but told_ keeps the
        // log to one line.
        if (!lib_) {
            auto lib = std::make_unique<SecretLibrary>();
            if (!lib->load()) {
                if (told_) return "";
                told_ = true;
                return "Secrets: libsecret cannot be loaded: nothing is kept in the desktop's secret store";
            }
            lib_ = std::move(lib);
        }
        SecretLibrary& lib = *lib_;
        GError* err = nullptr;
        std::string line;
        switch (op.kind) {
        case Kind::Store:
            // The attribute pairs are variadic: the key must be the one in the schema, and a null
            // pointer ends the list.
            if (!lib.storeSync(&lib.schema, SECRET_COLLECTION_DEFAULT, op.label.c_str(), op.secret.c_str(), nullptr,
                               &err, "name", op.name.c_str(), static_cast<char*>(nullptr)))
                line = "Secrets: the desktop's secret store did not keep \"" + op.label + "\" (" + errorText(err) +
                       "): it is not kept across restarts";
            else
                line = "Secrets: \"" + op.label + "\" kept in the desktop's secret store";
            break;
        case Kind::Lookup:
            // Null without an error means there is no such entry: found stays empty and nothing is
            // logged.
            if (gchar* s = lib.lookupSync(&lib.schema, nullptr, &err, "name", op.name.c_str(), static_cast<char*>(nullptr))) {
                found = std::string(s);
                lib.passwordFree(s);
            } else if (err) {
                line = std::string("Secrets: the desktop's secret store cannot be read (") + errorText(err) + ")";
            }
            break;
        case Kind::Forget:
            // The return value only tells whether something was removed, so a missing entry is no
            // failure; err alone decides.
            lib.clearSync(&lib.schema, nullptr, &err, "name", op.name.c_str(), static_cast<char*>(nullptr));
            if (err) line = std::string("Secrets: the desktop's secret store did not forget an entry (") +
                            errorText(err) + ")";
            break;
        }
        if (err) lib.errorFree(err);
        return line;
    }

    std::unique_ptr<SecretLibrary> lib_;  // worker thread only
    bool told_ = false;                   // worker thread only

    // Guards queue_, answers_, lines_ and stop_.
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Op> queue_;
    std::vector<std::pair<Found, std::optional<std::string>>> answers_;
    std::vector<std::string> lines_;
    bool stop_ = false;
    // Declared last so that the members run() uses are constructed before the thread starts.
    std::thread thread_;
};

DesktopSecretStore::DesktopSecretStore() : worker_(std::make_unique<Worker>()) {
    Worker* w = worker_.get();
    // Passed without an idle test, so frames keep running while the store exists and an answer
    // from the worker is picked up.
    ticker_ = addTicker([w] { w->deliver(); });
}

DesktopSecretStore::~DesktopSecretStore() {
    // Goes first because the ticker holds a raw pointer to the worker. Answers not delivered by
    // now are dropped with it, their callbacks uncalled.
    removeTicker(ticker_);
    worker_.reset();  // waits for the queued operations
}

// Returns at once; whether the secret was kept shows only in the log.
void DesktopSecretStore::store(const std::string& name, const std::string& label, const std::string& secret) {
    worker_->push({Worker::Kind::Store, name, label, secret, nullptr});
}

// The callback runs later, on the main thread, from the ticker's deliver().
void DesktopSecretStore::lookup(const std::string& name, Found done) {
    worker_->push({Worker::Kind::Lookup, name, "", "", std::move(done)});
}

void DesktopSecretStore::forget(const std::string& name) {
    worker_->push({Worker::Kind::Forget, name, "", "", nullptr});
}

}  // namespace platform
