#pragma once
// One HTTP server: cpp-httplib's routes behind an accept loop of our own that
// bounds what each client can cost.
//
// One event thread accepts the connections and reads every request whole
// (RequestFramer: request line, header count and size, body size, chunked
// bodies counted as they arrive) under a deadline for the whole request;
// only complete requests go to the fixed pool of request threads, which run
// the routes on them and send the answer as far as the socket takes it at
// once; the event thread sends the rest and waits for the connection's next
// request. A slow or endless client, and a kept-alive connection between its
// requests, therefore holds a socket and a small buffer, never a request thread.
// Refusals of the front (408, 413, 414, 429, 431, 503, ...) carry their reason
// in the body ("Payload Too Large: the body is larger than 4096 bytes") and
// get a log line like every other refusal; lines about one client are held
// to a few every ten seconds (the rest are counted).
//
// The routes log a line per request (method, path, status and peer; never a
// body or a header), and a handler that throws gets a 500 "Error".
#include <httplib.h>

#include <cstddef>
#include <memory>
#include <string>

namespace rserver {

struct HttpLimits {
    // The whole request, from its first byte (or the connection's opening)
    // to the last byte of its body; then 408 and the connection closes.
    double requestSeconds = 10;
    // A kept-alive connection with no request under way closes after this.
    double keepAliveSeconds = 5;
    // Sending one answer; a client that does not take it is dropped.
    double writeSeconds = 10;
    size_t maxHeaderBytes = 16384;  // request line and headers together (431)
    size_t maxHeaders = 64;         // header lines (431)
    size_t maxConnections = 2000;   // open at once (503 beyond)
    size_t maxClientConnections = 128;  // open at once from one address (503 beyond)
    // Requests per second from one address, with bursts of up to clientBurst
    // (429 beyond); 0: no limit.
    double clientRate = 50;
    double clientBurst = 500;
    size_t maxRequestsPerConnection = 100;
};

// Checks limits for sense; "" when they are usable, else the reason.
std::string checkLimits(const HttpLimits& limits);

namespace detail {
// The library's server, with its request processing open to the runner.
class RoutedServer : public httplib::Server {
public:
    using httplib::Server::process_request;
};
}  // namespace detail

class HttpRunner {
public:
    explicit HttpRunner(int threads = 16, size_t maxBodyBytes = 4096, HttpLimits limits = {});
    ~HttpRunner();
    HttpRunner(const HttpRunner&) = delete;
    HttpRunner& operator=(const HttpRunner&) = delete;

    httplib::Server& server() { return server_; }
    // Binds host:port (port 0: any free port); returns the bound port, or
    // -1 when it could not bind. Routes may still be added until serve().
    // With reusePort, other processes (of the same user) that bind the same
    // port with reusePort too share it: the system spreads the new
    // connections over them.
    int bind(const std::string& host, int port, bool reusePort = false);
    // Starts answering on the event thread.
    void serve();
    // bind() then serve(); -1 when it could not bind.
    int start(const std::string& host, int port);
    // Stops serving: closes every connection and waits for the threads
    // (a request being answered is finished first).
    void stop();
    // Blocks until stop() is called from another thread (or a signal).
    void wait();
    int port() const { return port_; }
    const HttpLimits& limits() const { return limits_; }

private:
    class Front;

    detail::RoutedServer server_;
    HttpLimits limits_;
    size_t maxBodyBytes_;
    int threads_;
    int port_ = -1;
    int listenSocket_ = -1;
    std::unique_ptr<Front> front_;
};

}  // namespace rserver
