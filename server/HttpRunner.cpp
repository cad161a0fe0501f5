/*
 * Serves HTTP with one event thread and several request threads. The event thread accepts
 * connections, gathers bytes until the framer reports a complete request, and keeps the limits on
 * time, size, rate and connections. A request thread takes the request from a queue, lets the
 * httplib server answer it in memory and sends what the socket takes at once; the result returns
 * through a second list and an eventfd, and the event thread finishes the sending. The connection
 * and client tables belong to the event thread while it runs. Call bind before serve, as bind may
 * lower the connection limit that serve copies.
 */
#include "HttpRunner.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "RequestFramer.h"
#include "ServerLog.h"

namespace rserver {

namespace {

using Clock = std::chrono::steady_clock;

// Ids 0 and 1 mark the two fixed descriptors in epoll events, so connections count from 2. Ids are
// not used again, unlike descriptor numbers, so a late event or answer for a closed connection
// finds nothing instead of hitting a newer one.
constexpr uint64_t kListenId = 0;
constexpr uint64_t kWakeId = 1;
constexpr size_t kReadChunk = 8192;
// After a refusal the rest of what the client sends is read and dropped for
// a moment, so that the answer is not lost to a reset.
constexpr double kLingerSeconds = 2;
constexpr size_t kLingerBytes = 1 << 20;
// Refusal lines about one client: this many every window, the rest counted.
constexpr int kLinesPerWindow = 5;
constexpr auto kLogWindow = std::chrono::seconds(10);

// Turns fractional seconds into the clock's own ticks, so a limit such as 0.5 s is kept and not
// cut to 0.
Clock::duration span(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The %g format drops needless zeros: 10.0 becomes "10" and 0.5 stays "0.5".
std::string secondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// A status not listed here gets the phrase of 500, so a new refusal status needs its own line.
const char* reasonPhrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Internal Server Error";
    }
}

// A complete answer with the reason as its text; the connection closes after it.
std::string refusalAnswer(int status, const std::string& reason) {
    const std::string body = std::string(reasonPhrase(status)) + ": " + reason;
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    out += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    // These two refusals pass with time, so the client is told to try again after a second; the
    // others would fail again unchanged.
    if (status == 429 || status == 503) out += "Retry-After: 1\r\n";
    return out + "\r\n" + body;
}

struct Address {
    std::string ip;
    int port = 0;
};

// Gives the address as text, which is also the key of the per-client limits. A family other than
// IPv4 and IPv6 gives an empty address and port 0.
Address addressOf(const sockaddr_storage& sa) {
    char buf[INET6_ADDRSTRLEN] = {};
    Address a;
    if (sa.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&sa);
        ::inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
        a.port = ntohs(v4->sin_port);
    } else if (sa.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&sa);
        // A socket that takes both families shows an IPv4 client as a mapped IPv6 address. The
        // last 4 of its 16 bytes are the IPv4 address, so the client has the same key whichever
        // way it comes in.
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
            ::inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], buf, sizeof buf);
        else
            ::inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
        a.port = ntohs(v6->sin6_port);
    }
    a.ip = buf;
    return a;
}

// One complete request as the library reads it, and the answer it writes.
class RequestStream final : public httplib::Stream {
public:
    // The request text is kept by reference and must outlive the stream. The descriptor is only
    // handed out by socket(); reading and writing here touch memory alone.
    RequestStream(const std::string& in, const Address& peer, const Address& local, int fd)
        : in_(in), peer_(peer), local_(local), fd_(fd) {}
    bool is_readable() const override { return at_ < in_.size(); }
    bool is_writable() const override { return true; }
    // Returns 0 once all is read, which the library takes as the end of the connection, so it
    // cannot wait for more bytes.
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size() - at_);
        std::memcpy(ptr, in_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_.ip;
        port = peer_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = local_.ip;
        port = local_.port;
    }
    socket_t socket() const override { return fd_; }

    std::string out;

private:
    const std::string& in_;
    size_t at_ = 0;
    Address peer_, local_;
    int fd_;
};

}  // namespace

// Returns the first broken limit as text, or an empty string when all are usable. Conditions such
// as !(x > 0) are written this way round because a comparison with NaN is false, so NaN is refused
// too.
std::string checkLimits(const HttpLimits& l) {
    if (!(l.requestSeconds > 0) || !(l.keepAliveSeconds > 0) || !(l.writeSeconds > 0))
        return "the time limits must be above 0 seconds";
    if (l.maxHeaderBytes < 256 || l.maxHeaders < 1) return "the header limits are too small for any request";
    if (l.maxConnections < 1 || l.maxClientConnections < 1 || l.maxRequestsPerConnection < 1)
        return "the connection limits must be at least 1";
    if (!(l.clientRate >= 0) || !std::isfinite(l.clientRate)) return "the request rate must be a number from 0";
    // A request costs one whole token and the burst is the most a client can hold: with a burst of
    // 0.5 no request would ever pass. A rate of 0 switches the rate limit off, so the burst does
    // not matter then.
    if (l.clientRate > 0 && !(l.clientBurst >= 1)) return "the request burst must be at least 1";
    return "";
}

// ---- the event thread and the request threads ----

class HttpRunner::Front {
public:
    Front(detail::RoutedServer& server, const HttpLimits& limits, size_t maxBody, int threads, int listenFd)
        : server_(server), limits_(limits), listen_(listenFd) {
        frame_.maxHeaderBytes = limits.maxHeaderBytes;
        frame_.maxHeaders = limits.maxHeaders;
        frame_.maxBodyBytes = maxBody;
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        add(listen_, kListenId, EPOLLIN);
        add(wake_, kWakeId, EPOLLIN);
        // The threads start last, when both descriptors are registered and all members are set up,
        // as they use them at once.
        for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { work(); });
        loop_ = std::thread([this] { run(); });
    }

    ~Front() { stop(); }

    // Ends the front for good. A second call returns at once, even while the first is still
    // joining; wait() is what blocks until the end. It must not be called from a request thread or
    // the event thread, which would then join itself. Requests still in the queue are dropped.
    void stop() {
        {
            // The flag is set under the jobs mutex so that a request thread cannot check it, miss
            // the notification and then sleep for good.
            std::lock_guard lock(jobsMutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        jobsReady_.notify_all();
        wake();
        // Both kinds of threads are joined before any descriptor is closed: a request thread may
        // still be sending on its connection or writing to the eventfd, and a closed number could
        // already belong to something else.
        if (loop_.joinable()) loop_.join();
        for (auto& t : workers_)
            if (t.joinable()) t.join();
        for (auto& [id, c] : conns_) ::close(c->fd);
        conns_.clear();
        ::close(listen_);
        ::close(wake_);
        ::close(epoll_);
        {
            std::lock_guard lock(finishedMutex_);
            finished_ = true;
        }
        finishedCv_.notify_all();
    }

    void wait() {
        std::unique_lock lock(finishedMutex_);
        finishedCv_.wait(lock, [this] { return finished_; });
    }

private:
    // A connection goes from Reading to Working to Writing, then back to Reading or on to
    // Lingering. A refusal goes from Reading straight to Writing.
    enum class Phase { Reading, Working, Writing, Lingering };

    // One client connection, touched by the event thread alone. Request threads get copies of what
    // they need in a Job and answer by id, so they hold no pointer to it.
    struct Conn {
        int fd = -1;
        uint64_t id = 0;
        Address peer, local;
        Phase phase = Phase::Reading;
        // Bytes received and not yet handed on: the current request from its first byte, and
        // behind it perhaps the start of the next.
        std::string in;
        RequestFramer framer;
        bool started = false;     // bytes of the current request have arrived
        bool idle = false;        // the deadline is the kept-alive one
        bool headChecked = false; // the rate and an awaited "100 Continue" are seen to
        bool peerClosed = false;
        bool closeAfter = false;
        bool counted = true;      // holds one of its address's connections
        std::string out;
        size_t sent = 0;
        size_t served = 0;
        size_t drained = 0;
        // What it limits depends on the phase: the whole request, the idle wait, the whole answer
        // or the lingering. It is not moved forward by single bytes, so a client that trickles
        // data gains no time.
        Clock::time_point deadline;
        uint32_t events = 0;
        bool registered = false;
    };

    // What is remembered about one address across its connections: how many are open, its request
    // tokens and its refusal log window.
    struct Client {
        size_t connections = 0;
        double tokens = 0;
        Clock::time_point refilled;
        Clock::time_point window;
        int logged = 0;
        long suppressed = 0;
    };

    struct Job {
        uint64_t id;
        std::string request;
        Address peer, local;
        int fd;
        bool close;
    };

    struct Done {
        uint64_t id;
        std::string answer;
        bool close;
        size_t sent;  // of the answer, by the request thread
    };

    void add(int fd, uint64_t id, uint32_t events) {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = id;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    }

    // Adds to the eventfd's counter, which ends the event thread's wait at once. Several wakes
    // before it looks merge into one, which is enough as takeDone empties the whole list.
    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    }

    // Sets what epoll reports for the connection, and saves the system call when nothing changes.
    // The flag tells a first registration from a change, which epoll treats as different
    // operations.
    void watch(Conn& c, uint32_t events) {
        if (c.registered && c.events == events) return;
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id;
        ::epoll_ctl(epoll_, c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
        c.registered = true;
        c.events = events;
    }

    void unwatch(Conn& c) {
        if (!c.registered) return;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
        c.registered = false;
    }

    // ---- the event thread ----

    void run() {
        std::vector<epoll_event> events(256);
        auto lastSweep = Clock::now();
        while (!stopping_) {
            // The wait ends after 100 ms even without events, so the sweep still sees deadlines on
            // a quiet server; a timeout is therefore noticed a little late, not at the exact
            // moment.
            const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
            if (n < 0 && errno != EINTR) {
                logLine(std::string("http: waiting for the connections failed: ") + std::strerror(errno));
                break;
            }
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[static_cast<size_t>(i)].data.u64;
                if (id == kListenId) {
                    acceptAll();
                } else if (id == kWakeId) {
                    // Reading sets the counter back to 0; otherwise the descriptor would stay
                    // readable and the loop would spin.
                    uint64_t count;
                    [[maybe_unused]] const ssize_t r = ::read(wake_, &count, sizeof count);
                } else if (auto it = conns_.find(id); it != conns_.end()) {
                    onEvent(*it->second);
                }
            }
            takeDone();
            const auto now = Clock::now();
            if (now - lastSweep >= std::chrono::milliseconds(100)) {
                sweep(now);
                lastSweep = now;
            }
        }
    }

    // Finds or creates the record of an address; a new one starts with a full burst. The reference
    // stays valid while others are added, as an unordered_map does not move its elements, and only
    // the sweep erases records.
    Client& clientOf(const std::string& ip) {
        auto [it, inserted] = clients_.try_emplace(ip);
        if (inserted) {
            it->second.tokens = limits_.clientBurst;
            it->second.refilled = Clock::now();
        }
        return it->second;
    }

    // Logs a refusal within the client's window. With 12 refusals in one window, 5 lines are
    // written and 7 are counted; the count is reported by the next refusal after the window or by
    // the sweep, whichever comes first.
    void refusalLine(const std::string& ip, const std::string& line) {
        Client& cl = clientOf(ip);
        const auto now = Clock::now();
        if (now - cl.window >= kLogWindow) {
            reportSuppressed(ip, cl);
            cl.window = now;
            cl.logged = 0;
        }
        if (cl.logged < kLinesPerWindow) {
            ++cl.logged;
            logLine(line);
        } else {
            ++cl.suppressed;
        }
    }

    static void reportSuppressed(const std::string& ip, Client& cl) {
        if (cl.suppressed > 0)
            logLine("http: " + std::to_string(cl.suppressed) + " more refusals for " + ip +
                    " in ten seconds were not logged");
        cl.suppressed = 0;
    }

    // A token bucket, filled up by the time since the last call. At a rate of 5 and a burst of 10,
    // a client with 0.4 tokens has 1.4 after 0.2 s: the request passes and leaves 0.4. A refused
    // request costs nothing.
    bool allowRequest(Client& cl) {
        if (limits_.clientRate <= 0) return true;
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - cl.refilled).count();
        cl.tokens = std::min(limits_.clientBurst, cl.tokens + dt * limits_.clientRate);
        cl.refilled = now;
        if (cl.tokens < 1) return false;
        cl.tokens -= 1;
        return true;
    }

    // Refuses a connection that never enters the table, so it takes no place in the limits. The
    // answer is tried once without waiting: the event thread must not block for a client it turns
    // away.
    void turnAway(int fd, const Address& peer, const std::string& reason) {
        const std::string answer = refusalAnswer(503, reason);
        [[maybe_unused]] const ssize_t n = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        refusalLine(peer.ip, "http: refused a connection from " + peer.ip + ": " + reason);
    }

    void acceptAll() {
        // At most 64 are taken per round so that open connections get their turn too. Those left
        // over keep the listening socket readable, and the next wait reports it again.
        for (int i = 0; i < 64; ++i) {
            sockaddr_storage sa{};
            socklen_t len = sizeof sa;
            const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // An interrupted call, or a client that left before it was taken, says nothing
                // about the next one in the queue.
                if (errno == EINTR || errno == ECONNABORTED) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors: stop taking connections for a moment
                    // instead of being woken for them again and again.
                    epoll_event ev{};
                    ev.data.u64 = kListenId;
                    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listen_, &ev);
                    listenPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
                    if (!listenPauseLogged_) logLine(std::string("http: cannot take connections: ") + std::strerror(errno));
                    listenPauseLogged_ = true;
                }
                return;
            }
            const Address peer = addressOf(sa);
            Client& cl = clientOf(peer.ip);
            if (conns_.size() >= limits_.maxConnections) {
                turnAway(fd, peer, "more than " + std::to_string(limits_.maxConnections) + " connections are open");
                continue;
            }
            if (cl.connections >= limits_.maxClientConnections) {
                turnAway(fd, peer,
                         "more than " + std::to_string(limits_.maxClientConnections) + " connections from " + peer.ip +
                             " are open");
                continue;
            }
            // Small answers go out at once instead of being held back to be joined with later
            // data.
            const int yes = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            c->id = nextId_++;
            c->peer = peer;
            sockaddr_storage local{};
            socklen_t localLen = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) == 0) c->local = addressOf(local);
            c->framer = RequestFramer(frame_);
            // The first request's time runs from the accept, not from its first byte, so a client
            // that connects and sends nothing is cut off too.
            c->deadline = Clock::now() + span(limits_.requestSeconds);
            ++cl.connections;
            Conn& ref = *c;
            conns_.emplace(ref.id, std::move(c));
            watch(ref, EPOLLIN);
        }
    }

    // Ends a connection and frees it, from any phase but Working, in which a request thread may
    // still use the descriptor. Callers must return without touching the connection again.
    void close(Conn& c) {
        unwatch(c);
        ::close(c.fd);
        release(c);
        const uint64_t id = c.id;
        conns_.erase(id);  // c is gone from here on
    }

    void onEvent(Conn& c) {
        switch (c.phase) {
            case Phase::Reading:
                if (readSome(c)) advance(c);
                break;
            case Phase::Writing:
                flush(c);
                break;
            case Phase::Lingering:
                drain(c);
                break;
            case Phase::Working:
                break;
        }
    }

    // False when the connection was closed.
    bool readSome(Conn& c) {
        char buf[kReadChunk];
        // One chunk per event keeps a fast sender from holding up the others; epoll reports again
        // while bytes are left.
        const ssize_t n = ::read(c.fd, buf, sizeof buf);
        if (n > 0) {
            c.in.append(buf, static_cast<size_t>(n));
            if (!c.started) {
                c.started = true;
                // The first byte after a pause ends the idle wait and starts the time allowed for
                // a whole request.
                if (c.idle) c.deadline = Clock::now() + span(limits_.requestSeconds);
                c.idle = false;
            }
            return true;
        }
        if (n == 0) {
            // The end of the input is only noted here, since a complete request may already be in
            // the buffer. The caller's advance answers that one and closes otherwise.
            c.peerClosed = true;
            return true;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
        close(c);
        return false;
    }

    // Moves a reading connection on as far as its bytes allow: to a refusal, to a request thread,
    // or nowhere until more arrives. It may close the connection, so callers do nothing with it
    // afterwards.
    void advance(Conn& c) {
        if (c.phase != Phase::Reading) return;
        if (!c.in.empty()) {
            const RequestFramer::State state = c.framer.feed(c.in);
            // Done once per request, as soon as the head is there: a client over its rate is
            // refused before its body is read, and further chunks of the same body cost no more
            // tokens.
            if (c.framer.headComplete() && !c.headChecked) {
                c.headChecked = true;
                if (!allowRequest(clientOf(c.peer.ip)))
                    return refuse(c, 429,
                                  "more requests from " + c.peer.ip + " than the limit of " +
                                      secondsText(limits_.clientRate) + " a second");
                // The go-ahead is sent only while the body is still awaited; a client that sent
                // the body along with the head does not need it.
                if (state == RequestFramer::State::NeedMore && c.framer.expectsContinue() && c.framer.hasBody()) {
                    static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                    [[maybe_unused]] const ssize_t n = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
                }
            }
            if (state == RequestFramer::State::Refused) return refuse(c, c.framer.status(), c.framer.reason());
            if (state == RequestFramer::State::Complete) return dispatch(c);
        }
        // Nothing more will come of an unfinished request whose client is gone.
        if (c.peerClosed) close(c);
    }

    void refuse(Conn& c, int status, const std::string& reason) {
        // The log line names the method and target if the framer got that far, and only "http" if
        // not.
        const std::string what =
            c.framer.method().empty() ? std::string("http") : c.framer.method() + " " + printable(c.framer.target());
        refusalLine(c.peer.ip, what + ": refused a request from " + c.peer.ip + ": " + reason + " (" +
                                   std::to_string(status) + ")");
        c.out = refusalAnswer(status, reason);
        c.sent = 0;
        // A refused request may be half read, so where the next one would start is unknown and the
        // connection cannot be used again.
        c.closeAfter = true;
        startWriting(c);
    }

    void dispatch(Conn& c) {
        Job job;
        job.id = c.id;
        // The request is copied out before its bytes are cut from the buffer; what stays behind is
        // the start of a pipelined request.
        job.request = c.framer.request(c.in);
        c.in.erase(0, c.framer.length());
        job.peer = c.peer;
        job.local = c.local;
        job.fd = c.fd;
        // served counts finished requests, so the current one is added: with a limit of 100, the
        // request that finds served at 99 is the last.
        job.close = c.framer.wantsClose() || c.peerClosed || c.served + 1 >= limits_.maxRequestsPerConnection;
        c.closeAfter = job.close;
        c.phase = Phase::Working;
        // With no event watched, further bytes or a hang-up cannot wake the loop again and again
        // while the request thread has the connection.
        unwatch(c);
        {
            std::lock_guard lock(jobsMutex_);
            jobs_.push_back(std::move(job));
        }
        jobsReady_.notify_one();
    }

    void takeDone() {
        std::vector<Done> done;
        {
            std::lock_guard lock(doneMutex_);
            // The list is swapped out under the lock and worked through after it, so request
            // threads do not wait while answers are sent.
            done.swap(done_);
        }
        for (Done& d : done) {
            auto it = conns_.find(d.id);
            if (it == conns_.end()) continue;
            Conn& c = *it->second;
            ++c.served;
            c.closeAfter = c.closeAfter || d.close;
            // Without a single byte of answer there is nothing to send, and the client could not
            // tell which request a later answer belongs to.
            if (d.answer.empty()) {
                close(c);
                continue;
            }
            c.out = std::move(d.answer);
            c.sent = d.sent;
            startWriting(c);
        }
    }

    // Sends at once instead of waiting for an event, as a socket mostly has room. The deadline
    // covers the rest of the answer as a whole.
    void startWriting(Conn& c) {
        c.phase = Phase::Writing;
        c.deadline = Clock::now() + span(limits_.writeSeconds);
        flush(c);
    }

    // Sends what is left of the answer, starting after the bytes the request thread has already
    // sent. If the socket is full it waits for room and is called again; once all is out it goes
    // on to the next request or to lingering.
    void flush(Conn& c) {
        while (c.sent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(c, EPOLLOUT);
                return;
            }
            close(c);
            return;
        }
        // Swapping with an empty string gives the memory back, where clear() would keep a large
        // answer's buffer on an idle connection.
        std::string().swap(c.out);
        c.sent = 0;
        if (c.closeAfter || stopping_) {
            linger(c);
            return;
        }
        // On to the next request; a pipelined one may be here already.
        c.phase = Phase::Reading;
        c.framer.reset();
        c.headChecked = false;
        // Bytes left over from the last read already belong to the next request, which gets the
        // request time; an empty buffer means the kept-alive wait.
        c.started = !c.in.empty();
        c.idle = !c.started;
        c.deadline = Clock::now() + span(c.started ? limits_.requestSeconds : limits_.keepAliveSeconds);
        // Watching must be set up again here, as dispatch took the connection out of epoll.
        // advance comes last because no event will announce bytes that are already in the buffer,
        // and because it may free the connection.
        watch(c, EPOLLIN);
        advance(c);
    }

    // Gives back the connection's place among its address's connections.
    void release(Conn& c) {
        // The flag makes a second call harmless: a lingering connection gives its place back
        // early, and close calls this again.
        if (!c.counted) return;
        c.counted = false;
        if (auto it = clients_.find(c.peer.ip); it != clients_.end() && it->second.connections > 0)
            --it->second.connections;
    }

    void linger(Conn& c) {
        // A client that has already ended its side sends nothing more, so there is nothing to wait
        // for.
        if (c.peerClosed) return close(c);
        ::shutdown(c.fd, SHUT_WR);
        // Its answer is out and it serves no more requests: a client that
        // reconnects on reading it is not refused for a connection that is
        // only waiting for its close (the total limit still covers it).
        release(c);
        c.phase = Phase::Lingering;
        c.deadline = Clock::now() + span(kLingerSeconds);
        c.drained = 0;
        std::string().swap(c.in);
        watch(c, EPOLLIN);
    }

    // Throws away what still arrives, until the client closes, an error comes, more than 1 MiB has
    // been read, or the sweep finds the time over.
    void drain(Conn& c) {
        char buf[kReadChunk];
        const ssize_t n = ::read(c.fd, buf, sizeof buf);
        if (n > 0) {
            c.drained += static_cast<size_t>(n);
            if (c.drained > kLingerBytes) close(c);
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        close(c);
    }

    void sweep(Clock::time_point now) {
        // Taking connections starts again after the pause; those that queued up meanwhile make the
        // socket readable at once.
        if (listenPausedUntil_ != Clock::time_point{} && now >= listenPausedUntil_) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = kListenId;
            ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listen_, &ev);
            listenPausedUntil_ = {};
            listenPauseLogged_ = false;
        }
        for (auto it = conns_.begin(); it != conns_.end();) {
            Conn& c = *it->second;
            // The iterator moves on first, because refuse and close may erase this connection;
            // erasing leaves iterators to the others valid.
            ++it;
            // A connection that is being worked on has no deadline here, as its descriptor must
            // stay open until the request thread has reported back.
            if (c.phase == Phase::Working || now < c.deadline) continue;
            // Only a request that has begun is answered with 408. A connection that is silent or
            // lingering is closed without a word.
            if (c.phase == Phase::Reading && c.started) {
                refuse(c, 408, "the request was not complete within " + secondsText(limits_.requestSeconds) + " s");
            } else {
                if (c.phase == Phase::Writing)
                    refusalLine(c.peer.ip, "http: gave up sending an answer to " + c.peer.ip + " after " +
                                               secondsText(limits_.writeSeconds) + " s");
                close(c);
            }
        }
        for (auto it = clients_.begin(); it != clients_.end();) {
            Client& cl = it->second;
            if (now - cl.window >= kLogWindow) reportSuppressed(it->first, cl);
            const double dt = std::chrono::duration<double>(now - cl.refilled).count();
            // A client is forgotten only when a fresh record would be no better for it: no
            // connection open, the bucket full again and the log window over. At a rate of 5 and a
            // burst of 10, a client with 2 tokens is rested after 1.6 s. Dropping it sooner would
            // hand it a new full burst.
            const bool rested = limits_.clientRate <= 0 || cl.tokens + dt * limits_.clientRate >= limits_.clientBurst;
            if (cl.connections == 0 && rested && now - cl.window >= kLogWindow)
                it = clients_.erase(it);
            else
                ++it;
        }
    }

    // ---- the request threads ----

    void work() {
        static const std::function<void(httplib::Request&)> kNoSetup;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobsMutex_);
                jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // Checked before the queue, so stopping does not wait for the requests still in
                // it.
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The stream refers to the job's text, so the job has to live until the answer is
            // taken out.
            RequestStream stream(job.request, job.peer, job.local, job.fd);
            bool closed = false;
            try {
                server_.process_request(stream, job.close, closed, kNoSetup);
            } catch (const std::exception& e) {
                logLine("http: a request from " + job.peer.ip + " could not be answered: " + printable(e.what(), 200));
                // Whatever part of an answer had been written is replaced, so the client gets one
                // complete 500 and then the close.
                stream.out = refusalAnswer(500, "the request could not be answered");
                closed = true;
            }
            // The answer leaves from here as far as the socket takes it at
            // once, so the client need not wait for the event thread, which
            // sends the rest (if any) and reads the connection's next request.
            // Until then the connection is this thread's alone.
            size_t sent = 0;
            // A full socket ends the loop at once, so a slow client cannot hold a request thread;
            // the byte count tells the event thread where to go on.
            while (sent < stream.out.size()) {
                const ssize_t n = ::send(job.fd, stream.out.data() + sent, stream.out.size() - sent,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent += static_cast<size_t>(n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                break;  // full, or failed: the event thread finds out
            }
            {
                std::lock_guard lock(doneMutex_);
                // After this push the event thread may close the descriptor at any moment, so
                // nothing below may use it.
                done_.push_back({job.id, std::move(stream.out), job.close || closed, sent});
            }
            wake();
        }
    }

    detail::RoutedServer& server_;
    HttpLimits limits_;
    FrameLimits frame_;
    int listen_ = -1;
    int epoll_ = -1;
    int wake_ = -1;
    std::thread loop_;
    std::vector<std::thread> workers_;
    std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns_;
    std::unordered_map<std::string, Client> clients_;
    uint64_t nextId_ = 2;
    Clock::time_point listenPausedUntil_{};
    bool listenPauseLogged_ = false;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};

    std::mutex doneMutex_;
    std::vector<Done> done_;

    std::mutex finishedMutex_;
    std::condition_variable finishedCv_;
    bool finished_ = false;
};

// ---- the runner ----

HttpRunner::HttpRunner(int threads, size_t maxBodyBytes, HttpLimits limits)
    : limits_(limits), maxBodyBytes_(maxBodyBytes), threads_(std::max(1, threads)) {
    server_.set_payload_max_length(maxBodyBytes);
    // The Keep-Alive answer header tells the client what the front does.
    server_.set_keep_alive_timeout(static_cast<time_t>(std::max(1.0, std::floor(limits.keepAliveSeconds))));
    server_.set_keep_alive_max_count(limits.maxRequestsPerConnection);
    // With details off only answers of 400 and above are logged. Refusals by the front do not pass
    // through here; they have their own lines.
    server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        if (!logDetails() && res.status < 400) return;
        logLine(req.method + " " + printable(req.path) + " " + std::to_string(res.status) + " from " +
                req.remote_addr);
    });
    server_.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown failure";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The cause goes to the log only, and the client sees no more than "Error".
        logLine("internal failure in " + req.method + " " + printable(req.path) + ": " + printable(what, 300));
        res.status = 500;
        res.set_content("Error", "text/plain");
    });
}

HttpRunner::~HttpRunner() { stop(); }

// Opens the listening socket and returns its port, or -1 on failure or when the runner is already
// bound or was served before. Clients can queue from here on, but are answered only after serve.
int HttpRunner::bind(const std::string& host, int port, bool reusePort) {
    if (listenSocket_ >= 0 || front_ || port < 0 || port > 65535) return -1;
    addrinfo hints{};
    // Both address families are asked for, and an empty host stands for all local addresses. The
    // loop takes the first result that can be bound.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1, no = 0;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // When sharing the port was asked for and cannot be had, this address is given up instead
        // of being bound without it.
        if (reusePort && ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes) != 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        // An IPv6 socket is opened to IPv4 clients too; addressOf turns their mapped addresses
        // back.
        if (ai->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    const int bound = sa.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&sa)->sin_port)
                                              : ntohs(reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port);
    // Room for every connection allowed, and for the store's own files.
    constexpr rlim_t kSpare = 256;
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < limits_.maxConnections + kSpare) {
        // A process may raise its soft limit up to the hard one. If that is too little, the
        // connections are cut to fit: for 2000 connections 2256 files are wanted, and a limit of
        // 1024 leaves 1024 - 256 = 768. At 512 or less, half of the files go to connections.
        rl.rlim_cur = std::min<rlim_t>(limits_.maxConnections + kSpare, rl.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &rl);
        ::getrlimit(RLIMIT_NOFILE, &rl);
        if (rl.rlim_cur < limits_.maxConnections + kSpare) {
            limits_.maxConnections = rl.rlim_cur > 2 * kSpare ? rl.rlim_cur - kSpare : rl.rlim_cur / 2;
            logLine("http: at most " + std::to_string(limits_.maxConnections) +
                    " connections at once (the open file limit is " + std::to_string(rl.rlim_cur) + ")");
        }
    }
    listenSocket_ = fd;
    port_ = bound;
    return bound;
}

// Starts the threads and returns at once; use wait to block. It does nothing without a bound
// socket or on a second call.
void HttpRunner::serve() {
    if (listenSocket_ < 0 || front_) return;
    front_ = std::make_unique<Front>(server_, limits_, maxBodyBytes_, threads_, listenSocket_);
    listenSocket_ = -1;  // the front's now
}

// Returns the bound port, or -1 when nothing was started.
int HttpRunner::start(const std::string& host, int port) {
    const int bound = bind(host, port);
    if (bound > 0) serve();
    return bound;
}

// Stops the front, or closes a socket that was bound and never served. The front stays in place
// after that, so this runner cannot be bound or served again.
void HttpRunner::stop() {
    if (front_) front_->stop();
    if (listenSocket_ >= 0) {
        ::close(listenSocket_);
        listenSocket_ = -1;
    }
}

// Blocks until another thread has stopped the front completely; returns at once if serve was never
// reached.
void HttpRunner::wait() {
    if (front_) front_->wait();
}

}  // namespace rserver
