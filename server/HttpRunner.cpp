#include "HttpRunner.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "ServerLog.h"

namespace rserver {

HttpRunner::HttpRunner(int threads, size_t maxBodyBytes) {
    const size_t n = static_cast<size_t>(std::max(1, threads));
    server_.new_task_queue = [n] { return new httplib::ThreadPool(n); };
    server_.set_payload_max_length(maxBodyBytes);
    server_.set_tcp_nodelay(true);
    server_.set_read_timeout(5, 0);
    server_.set_write_timeout(5, 0);
    // A connection holds its request thread while it is kept alive: idle ones
    // give their thread back after a second, busy ones after 100 requests.
    server_.set_keep_alive_timeout(1);
    server_.set_keep_alive_max_count(100);
    server_.set_socket_options([this](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Answers go out at once (accepted sockets inherit this).
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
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
        logLine("internal failure in " + req.method + " " + printable(req.path) + ": " + printable(what, 300));
        res.status = 500;
        res.set_content("Error", "text/plain");
    });
}

HttpRunner::~HttpRunner() { stop(); }

int HttpRunner::bind(const std::string& host, int port) {
    int bound = -1;
    if (port == 0) {
        bound = server_.bind_to_any_port(host);
    } else if (server_.bind_to_port(host, port)) {
        bound = port;
    }
    if (bound <= 0) return -1;
    // The library listens with a backlog of 5: a burst of new connections
    // would wait a second for the SYN to be sent again. Listening again on
    // the bound socket raises the backlog.
    if (listenSocket_ >= 0) ::listen(listenSocket_, 1024);
    port_ = bound;
    return bound;
}

void HttpRunner::serve() {
    if (port_ <= 0 || thread_.joinable()) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the accept loop runs would be missed by it.
    while (!server_.is_running()) std::this_thread::yield();
}

int HttpRunner::start(const std::string& host, int port) {
    const int bound = bind(host, port);
    if (bound > 0) serve();
    return bound;
}

void HttpRunner::stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void HttpRunner::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace rserver
