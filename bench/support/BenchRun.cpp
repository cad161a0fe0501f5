// Part of every benchmark program: a benchmark runs as a tool, never as the
// game for a player. Whatever environment it starts in, its links go to a
// recorder and the connectivity probe to a closed port on the loopback (a
// variable set by hand wins; one that points off the loopback, or at the
// real link opener, stops the benchmark when it is used).
#include <cstdlib>
#include <string>

namespace {

const bool g_marked = [] {
    ::setenv("RUMMY_UNDER_TEST", "1", 0);
    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 0);
    const char* tmp = std::getenv("TMPDIR");
    const std::string recorder = std::string("record:") + (tmp && *tmp ? tmp : "/tmp") + "/rummy-bench-links.txt";
    ::setenv("RUMMY_LINK_OPENER", recorder.c_str(), 0);
    return true;
}();

}  // namespace
