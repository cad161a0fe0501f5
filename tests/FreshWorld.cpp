// Every test of every program starts in a fresh world (eng::Engine::reset):
// the scene tree, the routines, the clock, the input and every world record
// (the table's settings among them) are new, whatever the test before it
// left behind. Fixtures need not restore any of it by hand.
#include <gtest/gtest.h>

#include "engine/Engine.h"

namespace {

class FreshWorld : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { eng::Engine::reset(); }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWorld);
    return true;
}();

}  // namespace
