#pragma once
// Support of the server tests: programs run as child processes, a free
// loopback port, and a throwaway PostgreSQL cluster.
//
// The cluster lives in a temporary folder for the length of the test program
// (initdb, then pg_ctl on a free port, removed at the end). PostgreSQL refuses
// to run as root, so under root the cluster runs as the unprivileged user
// "nobody" (through setpriv). Each test gets a database of its own.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "shell/ShellTestSupport.h"

extern char** environ;

namespace servertest {

namespace fs = std::filesystem;

inline fs::path makeTempDir(const std::string& prefix) {
    std::string tmpl = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) return {};
    return tmpl;
}

// A child process started directly (never through a shell), its output
// going to a file, or to a pipe when output is empty.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const fs::path& output, const fs::path& cwd = {}) { start(argv, output, cwd); }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool start(const std::vector<std::string>& argv, const fs::path& output, const fs::path& cwd = {}) {
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        int fds[2] = {-1, -1};
        if (output.empty()) {
            if (::pipe(fds) != 0) return false;
            posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&fa, fds[0]);
            posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        } else {
            posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
        }
        posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        const int rc = ::posix_spawnp(&pid_, cargv[0], &fa, nullptr, cargv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (fds[1] >= 0) ::close(fds[1]);
        fd_ = fds[0];
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // The first line the child writes to its output pipe (empty after the
    // time limit or when it ends first).
    std::string firstLine(double seconds = 20) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            char c;
            const ssize_t n = ::read(fd_, &c, 1);
            if (n <= 0) break;
            if (c == '\n') return line;
            line += c;
        }
        return "";
    }

    // Waits for the child; its exit status, or 128 + signal.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    pid_t pid() const { return pid_; }
    // The child was waited for elsewhere.
    void forget() { pid_ = -1; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

inline int run(const std::vector<std::string>& argv, const fs::path& output, const fs::path& cwd = {}) {
    Child c;
    if (!c.start(argv, output, cwd)) return -1;
    return c.wait();
}

// Sends raw bytes to a loopback port and reads the answer until the server
// closes the connection (at most 5 s).
inline std::string rawExchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return "";
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

// The rummy-server program, started on a free port. url() is its address.
class ServerProcess {
public:
    bool start(std::vector<std::string> args) {
        std::vector<std::string> argv = {RUMMY_SERVER_BIN, "--port", "0", "--quiet"};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!child_.start(argv, {})) return false;
        const std::string line = child_.firstLine();
        const auto colon = line.rfind(':');
        if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) return false;
        port_ = std::stoi(line.substr(colon + 1));
        return true;
    }
    void kill9() {
        child_.signal(SIGKILL);
        child_.wait();
    }
    int stop() {
        child_.signal(SIGTERM);
        return child_.wait();
    }
    int port() const { return port_; }

private:
    Child child_;
    int port_ = 0;
};

// ---- raw connections ----

// A TCP connection to a server on 127.0.0.1, made from a source address of
// the loopback net (127.0.0.2, 127.0.0.3, ... stand for other clients), for
// sending what no HTTP client library would send.
class RawConnection {
public:
    explicit RawConnection(int port, const std::string& source = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        sockaddr_in src{};
        src.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &src.sin_addr);
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<uint16_t>(port));
        dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // False once the server has closed (or reset) the connection.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // Whether something (an answer, or the close) arrived within waitMs.
    bool readable(int waitMs = 0) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, waitMs) > 0;
    }
    // What the server sends until it closes the connection, or until the time
    // is up (then what came so far).
    std::string readAll(double seconds = 5) {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readable(static_cast<int>(left.count()))) break;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int fd_ = -1;
};

// The status of an HTTP answer's first line, 0 when there is none.
inline int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

// ---- PostgreSQL ----

inline std::string findPgProgram(const std::string& name) {
    if (const char* path = std::getenv("PATH"))
        for (std::stringstream ss(path); !ss.eof();) {
            std::string dir;
            std::getline(ss, dir, ':');
            if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
        }
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (::access((e.path() / "bin" / name).c_str(), X_OK) == 0) found.push_back(e.path() / "bin" / name);
    std::sort(found.begin(), found.end());
    return found.empty() ? "" : found.back().string();
}

class TempPostgres {
public:
    static TempPostgres& shared() {
        static TempPostgres pg;
        return pg;
    }

    // Starts the cluster on first use; false with a reason when there is none.
    bool ready(std::string& why) {
        if (!started_ && !tried_) start();
        why = why_;
        return started_;
    }
    bool binariesMissing() const { return missing_; }

    // A new empty database; its connection address.
    std::string freshDatabase() {
        const std::string name = "t" + std::to_string(++databases_);
        PGconn* c = PQconnectdb(address("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) ADD_FAILURE() << "CREATE DATABASE failed: " << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        return address(name);
    }

    std::string address(const std::string& db) const {
        return "postgresql://rummy@127.0.0.1:" + std::to_string(port_) + "/" + db;
    }

    void stop() {
        if (started_) run(asOwner({pgCtl_, "-D", (dir_ / "data").string(), "-m", "immediate", "-w", "stop"}), dir_ / "setup.log", dir_);
        started_ = false;
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
        dir_.clear();
    }

    ~TempPostgres() { stop(); }

private:
    std::vector<std::string> asOwner(std::vector<std::string> argv) const {
        if (::geteuid() != 0) return argv;
        std::vector<std::string> out = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        out.insert(out.end(), argv.begin(), argv.end());
        return out;
    }

    void start() {
        tried_ = true;
        const std::string initdb = findPgProgram("initdb");
        pgCtl_ = findPgProgram("pg_ctl");
        if (initdb.empty() || pgCtl_.empty()) {
            missing_ = true;
            why_ = "the PostgreSQL programs initdb and pg_ctl are not installed (scripts/install-deps installs them)";
            return;
        }
        dir_ = makeTempDir("rummy-pg");
        if (dir_.empty()) {
            why_ = "no temporary folder for the cluster";
            return;
        }
        // initdb refuses to run as root: the cluster belongs to "nobody" then.
        if (::geteuid() == 0 && ::chown(dir_.c_str(), 65534, 65534) != 0) {
            why_ = std::string("cannot hand the cluster's folder to nobody: ") + std::strerror(errno);
            return;
        }
        const fs::path log = dir_ / "setup.log";
        if (run(asOwner({initdb, "-D", (dir_ / "data").string(), "-U", "rummy", "-A", "trust", "-E", "UTF8",
                         "--locale=C", "--no-sync"}),
                log, dir_) != 0) {
            why_ = "initdb failed; see " + log.string();
            return;
        }
        port_ = shelltest::closedPort();
        // fsync is off: the tests stop the servers in front of the database,
        // never the database itself.
        const std::string opts = "-p " + std::to_string(port_) + " -k " + dir_.string() +
                                 " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
        if (run(asOwner({pgCtl_, "-D", (dir_ / "data").string(), "-o", opts, "-l", (dir_ / "server.log").string(),
                         "-w", "-t", "60", "start"}),
                log, dir_) != 0) {
            std::ifstream in(dir_ / "server.log");
            std::stringstream text;
            text << in.rdbuf();
            why_ = "pg_ctl start failed: " + text.str();
            return;
        }
        started_ = true;
    }

    fs::path dir_;
    std::string pgCtl_;
    int port_ = 0;
    int databases_ = 0;
    bool tried_ = false, started_ = false, missing_ = false;
    std::string why_;
};

// Stops the shared cluster when the test program ends.
class PostgresEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TempPostgres::shared().stop(); }
};

// The address of a fresh PostgreSQL database, or skips (binaries missing) or
// fails (cluster would not start) the calling test.
#define RUMMY_POSTGRES_OR_SKIP(address)                                     \
    do {                                                                    \
        std::string why_;                                                   \
        auto& pg_ = ::servertest::TempPostgres::shared();                   \
        if (!pg_.ready(why_)) {                                             \
            if (pg_.binariesMissing()) GTEST_SKIP() << why_;                \
            FAIL() << "no PostgreSQL cluster: " << why_;                    \
        }                                                                   \
        address = pg_.freshDatabase();                                      \
    } while (0)

}  // namespace servertest
