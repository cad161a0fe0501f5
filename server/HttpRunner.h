#pragma once
// One cpp-httplib server listening on its own thread: a fixed pool of request
// threads (each connection holds one while it lasts, so there should be at
// least as many threads as clients talking at once), a body size limit, a log line per request (method, path, status
// and peer; never a body or a header), and a 500 "Error" for any
// handler that throws.
#include <httplib.h>

#include <string>
#include <thread>

namespace rserver {

class HttpRunner {
public:
    explicit HttpRunner(int threads = 16, size_t maxBodyBytes = 4096);
    ~HttpRunner();
    HttpRunner(const HttpRunner&) = delete;
    HttpRunner& operator=(const HttpRunner&) = delete;

    httplib::Server& server() { return server_; }
    // Binds host:port (port 0: any free port); returns the bound port, or
    // -1 when it could not bind. Routes may still be added until serve().
    int bind(const std::string& host, int port);
    // Starts answering on the listening thread.
    void serve();
    // bind() then serve(); -1 when it could not bind.
    int start(const std::string& host, int port);
    // Stops serving and waits for the listening thread.
    void stop();
    // Blocks until stop() is called from another thread (or a signal).
    void wait();
    int port() const { return port_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    int listenSocket_ = -1;
};

}  // namespace rserver
