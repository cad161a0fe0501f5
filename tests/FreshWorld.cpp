// Every test of every program starts in a fresh world (eng::Engine::reset):
// the scene tree, the routines, the clock, the input and every world record
// (the table's settings among them) are new, whatever the test before it
// left behind. Fixtures need not restore any of it by hand.
//
// And every test runs as a test: marked so, with a recorder for the links it
// opens and the connectivity probe on a closed loopback port, even where the
// program was started by hand without the test environment (a variable that
// is set wins, so a test may still change them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"

namespace {

void markAsTest() {
    ::setenv("RUMMY_UNDER_TEST", "1", 0);
    ::setenv("RUMMY_PROBE_URL", "http://127.0.0.1:9/", 0);
    const std::string recorder = "record:" + ::testing::TempDir() + "rummy-test-links.txt";
    ::setenv("RUMMY_LINK_OPENER", recorder.c_str(), 0);
}

class FreshWorld : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        markAsTest();
        eng::Engine::reset();
    }
};

const bool g_installed = [] {
    markAsTest();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorld);
    return true;
}();

}  // namespace
