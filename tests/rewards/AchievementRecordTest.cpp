/*
 * Checks the one-line JSON text that holds an achievement's progress and claimed flag, stored in
 * Prefs under the achievement's id. Increment and Decrement are driven through the store: a test
 * puts a record in, makes the step and reads the text back. A callback counter shows whether a
 * step announced a change, which separates a rewritten record from one that was left alone. The
 * stake tests cover the mapping from a table stake to the id used as that key. Each test gets its
 * own temporary store, so no record carries over.
 */
#include "core/AchievementInterface.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

class AchievementRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in the string itself, so the buffer must be
        // writable and dir can be set only after the call.
        std::string tmpl = ::testing::TempDir() + "achv-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir / "data");
        ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
        // The lambda captures this fixture in a static callback, so TearDown has to clear it
        // before the fixture is destroyed.
        AchievementInterface::onRecordsChanged = [this] { ++changes; };
    }
    void TearDown() override {
        AchievementInterface::onRecordsChanged = nullptr;
        Prefs::close();
        eng::Paths::setDataDir({});
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    int changes = 0;
};

TEST_F(AchievementRecordTest, RecordTextIsTheExactOneLineForm) {
    EXPECT_EQ(AchievementInterface::makeRecord(3, false), R"({"progress":"3","isClaimed":"False"})");
    // 36 characters with a one-digit progress and False: any added space or line break would
    // change the length.
    EXPECT_EQ(AchievementInterface::makeRecord(3, false).size(), 36u);
    EXPECT_EQ(AchievementInterface::makeRecord(0, true), R"({"progress":"0","isClaimed":"True"})");
    EXPECT_EQ(AchievementInterface::makeRecord(-4, false), R"({"progress":"-4","isClaimed":"False"})");
}

// A missing record is not created on the fly: the key stays absent and no change is announced.
TEST_F(AchievementRecordTest, IncrementWithoutRecordCountsNothing) {
    AchievementInterface::Increment("won250");
    EXPECT_FALSE(Prefs::hasKey("won250"));
    EXPECT_EQ(changes, 0);
}

struct StepCase {
    const char* stored;
    bool increment;  // else Decrement
    const char* expected;
};

// Takes the temporary store and the change counter from the fixture, and the stored and expected
// texts from the parameter.
class AchievementStepTest : public AchievementRecordTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(AchievementStepTest, RewritesTheRecord) {
    const auto& c = GetParam();
    // Written straight to the store, so the single change expected below comes from the step
    // itself. That holds even at 2147483647, where the rewritten text equals the stored one.
    Prefs::setString("id", c.stored);
    if (c.increment)
        AchievementInterface::Increment("id");
    else
        AchievementInterface::Decrement("id");
    EXPECT_EQ(Prefs::getString("id"), c.expected);
    EXPECT_EQ(changes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Records, AchievementStepTest,
    ::testing::Values(
        // Increment keeps the claimed flag; only the exact text False is unclaimed.
        StepCase{R"({"progress":"3","isClaimed":"False"})", true, R"({"progress":"4","isClaimed":"False"})"},
        StepCase{R"({"progress":"0","isClaimed":"True"})", true, R"({"progress":"1","isClaimed":"True"})"},
        StepCase{R"({"progress":"5","isClaimed":"false"})", true, R"({"progress":"6","isClaimed":"True"})"},
        StepCase{R"({"progress":"5"})", true, R"({"progress":"6","isClaimed":"True"})"},
        // Other spellings a JSON reader accepts.
        StepCase{R"({ "isClaimed" : "False", "progress" : " 7 " })", true, R"({"progress":"8","isClaimed":"False"})"},
        StepCase{R"({"progress":9,"isClaimed":"False"})", true, R"({"progress":"10","isClaimed":"False"})"},
        // The top of the 32-bit range does not wrap round.
        StepCase{R"({"progress":"2147483647","isClaimed":"False"})", true,
                 R"({"progress":"2147483647","isClaimed":"False"})"},
        // Decrement: minus ten, never below zero, always unclaimed.
        StepCase{R"({"progress":"3","isClaimed":"True"})", false, R"({"progress":"0","isClaimed":"False"})"},
        StepCase{R"({"progress":"25","isClaimed":"True"})", false, R"({"progress":"15","isClaimed":"False"})"},
        StepCase{R"({"progress":"10","isClaimed":"False"})", false, R"({"progress":"0","isClaimed":"False"})"},
        StepCase{R"({"progress":"-2147483648","isClaimed":"False"})", false,
                 R"({"progress":"0","isClaimed":"False"})"}));

TEST_F(AchievementRecordTest, MalformedRecordIsLoggedWithItsIdAndLeftAlone) {
    // One nested 100,000 levels deep is refused before it is used.
    std::string deep = R"({"progress":"3","isClaimed":)";
    // The brackets balance, so the nesting depth is what sets this text apart from well-formed
    // JSON.
    deep.append(100000, '[');
    deep.append(100000, ']');
    deep.push_back('}');
    // The rest are text that is not JSON, an array instead of an object, a missing progress, and
    // progress values that are not whole 32-bit numbers in text or number form. 2147483648 is one
    // above the largest int.
    const std::string bad[] = {
        deep,
        "not json",
        R"(["progress","3"])",
        R"({"isClaimed":"False"})",
        R"({"progress":"three","isClaimed":"False"})",
        R"({"progress":"2147483648","isClaimed":"False"})",
        R"({"progress":"3.5","isClaimed":"False"})",
        R"({"progress":"","isClaimed":"False"})",
        R"({"progress":true,"isClaimed":"False"})",
    };
    for (const std::string& text : bad) {
        // Cut to 80 characters because the nested text is over 200,000 long and would flood a
        // failure message.
        SCOPED_TRACE(text.substr(0, 80));
        Prefs::setString("Kitty", text);
        // A new capture for each text, so log lines from an earlier one cannot satisfy the count
        // below.
        eng::LogCapture log;
        AchievementInterface::Increment("Kitty");
        AchievementInterface::Decrement("Kitty");
        EXPECT_EQ(Prefs::getString("Kitty"), text);
        // Two calls were made, hence at least two mentions; the quotes make the match the whole
        // id.
        EXPECT_GE(log.count("'Kitty'"), 2);
    }
    // Checked after the loop, so one announcement from any of the texts fails the test.
    EXPECT_EQ(changes, 0);
}

TEST_F(AchievementRecordTest, StakeIdsCoverExactlyTheEighteenStakes) {
    const std::pair<int, const char*> table[] = {
        {10, "Apprentice"},    {50, "Bagman"},      {100, "Best_Bet"},     {250, "Burn_Card"},
        {500, "Card_Shark"},   {1000, "Joker"},     {2500, "Kitty"},       {5000, "Live_Card"},
        {7500, "Lucky_Charm"}, {10000, "Outdraw"},  {12500, "Deadwood"},   {15000, "Real_Money"},
        {25000, "Drink_Pot"},  {30000, "The_Hustler "}, {35000, "Pro_Player"}, {40000, "Grand_Salami"},
        {50000, "High_Limit"}, {100000, "Max_Force"},
    };
    for (auto [stake, id] : table) EXPECT_EQ(AchievementInterface::achievementIdForStake(stake), id) << stake;
    // The_Hustler has 11 characters and the trailing blank makes 12; the blank is part of the id.
    EXPECT_EQ(AchievementInterface::achievementIdForStake(30000).size(), 12u);
    // Neighbours such as 99, 101 and 30001 show that a stake must match exactly and is not rounded
    // to the nearest table entry.
    for (int other : {0, 1, 20, 99, 101, 30001, -10, INT_MAX})
        EXPECT_EQ(AchievementInterface::achievementIdForStake(other), "") << other;
}

// Steps the record through the id the stake lookup returns, so trimming the blank on either side
// would leave progress at 1 or create a second key.
TEST_F(AchievementRecordTest, TrailingBlankIdIsItsOwnKey) {
    Prefs::setString("The_Hustler ", AchievementInterface::makeRecord(1, false));
    AchievementInterface::Increment(AchievementInterface::achievementIdForStake(30000));
    EXPECT_EQ(Prefs::getString("The_Hustler "), AchievementInterface::makeRecord(2, false));
    EXPECT_FALSE(Prefs::hasKey("The_Hustler"));
}

}  // namespace
