#include "engine/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/Http.h"
#include "engine/Log.h"

extern char** environ;

namespace eng {
namespace {

void reapLater(pid_t pid) {
    // The opener usually exits at once; a waiting thread keeps it from
    // lingering as a zombie without touching the process's signal handling.
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        int status = 0;
        waitpid(pid, &status, WNOHANG);
    }
}

}  // namespace

bool openWithProgram(const std::string& address, const std::string& program) {
    std::string file = program;
    std::string arg = address;
    char* argv[] = {file.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::warning("Could not open link " + urlForLog(address) + " with " + program + ": " + std::strerror(rc));
        return false;
    }
    reapLater(pid);
    return true;
}

}  // namespace eng
