/*
 * Checks that player settings pass through their accessors to the preference store under fixed
 * keys, and that the coin balance, written through Wallet, stays an exact, non-negative 64-bit
 * integer. The store is process-wide, so the fixture opens it on a fresh temporary directory and
 * closes it before deleting that directory. Integer settings are driven from one table of key,
 * getter and setter, and many checks read the store directly, so that an accessor cannot hide its
 * own mistake. The constants tests need no store, but they change environment variables and
 * setting overrides, which must be put back.
 */
#include "core/UserPrefs.h"
#include "core/Wallet.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "core/Constants.h"
#include "engine/Paths.h"
#include "engine/PrefStore.h"
#include "platform/Settings.h"

namespace fs = std::filesystem;
using eng::Prefs;

namespace {

class UserPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "userprefs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        eng::Paths::setDataDir(dir / "data");
        ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
    }
    void TearDown() override {
        Prefs::close();
        eng::Paths::setDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Getter and setter are overloads of one name. The pointer types here choose between them: no
// argument reads, one int writes.
struct IntProperty {
    const char* key;
    int (*get)();
    void (*set)(int);
};

// The keys are spelled out instead of taken from Constants, so a changed constant shows up as a
// mismatch instead of changing both sides of the comparison.
const IntProperty kIntProperties[] = {
    {"card_Face", UserPrefs::CardFace, UserPrefs::CardFace},
    {"card_Back", UserPrefs::CardBack, UserPrefs::CardBack},
    {"bg", UserPrefs::Background, UserPrefs::Background},
    {"table", UserPrefs::Tabel, UserPrefs::Tabel},
    {"games_played", UserPrefs::GamesPlayed, UserPrefs::GamesPlayed},
    {"games_won", UserPrefs::GamesWon, UserPrefs::GamesWon},
    {"sound", UserPrefs::Sound, UserPrefs::Sound},
    {"notification", UserPrefs::Notification, UserPrefs::Notification},
    {"rate", UserPrefs::RateUs, UserPrefs::RateUs},
    {"point2p", UserPrefs::Points2Player, UserPrefs::Points2Player},
    {"point3p", UserPrefs::Points3Player, UserPrefs::Points3Player},
    {"point4p", UserPrefs::Points4Player, UserPrefs::Points4Player},
};

TEST(ConstantsTest, KeyNamesAreTheSavedOnes) {
    // Renaming any of these would orphan every player's saved state.
    EXPECT_STREQ(Constants::cardFace, "card_Face");
    EXPECT_STREQ(Constants::cardBack, "card_Back");
    EXPECT_STREQ(Constants::background, "bg");
    EXPECT_STREQ(Constants::table, "table");
    EXPECT_STREQ(Constants::coin, "coin");
    EXPECT_STREQ(Constants::gamesPlayed, "games_played");
    EXPECT_STREQ(Constants::gamesWon, "games_won");
    EXPECT_STREQ(Constants::userName, "name");
    EXPECT_STREQ(Constants::sound, "sound");
    EXPECT_STREQ(Constants::notification, "notification");
    EXPECT_STREQ(Constants::language, "language");
    EXPECT_STREQ(Constants::rate, "rate");
    EXPECT_STREQ(Constants::point2p, "point2p");
    EXPECT_STREQ(Constants::point3p, "point3p");
    EXPECT_STREQ(Constants::point4p, "point4p");
    static_assert(Constants::INIT_CHIPS == 10000 && Constants::AD_REWARD == 500 && Constants::InviteReward == 10000);
}

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // The old value is copied because a later setenv may invalidate the pointer from getenv. A
    // null value unsets the variable, while "" sets it to empty; the destructor likewise tells a
    // variable that was unset from one that was empty.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ConstantsTest, TextSettingsComeFromTheEnvironmentWithDefaults) {
    {
        // One variable is unset and the other set but empty, and both must fall back to a default.
        // In the link check, rfind with position 0 can match only at the start, so it tests the
        // prefix.
        ScopedEnv a("RUMMY_FB_BANNER", nullptr);
        ScopedEnv b("RUMMY_PLAYSTORE_LINK", "");
        EXPECT_FALSE(Constants::ANDROID_FB_BANNER().empty());
        EXPECT_EQ(Constants::PLAYSTORELINK().rfind("https://", 0), 0u) << Constants::PLAYSTORELINK();
    }
    ScopedEnv a("RUMMY_FB_BANNER", "123_456");
    ScopedEnv b("RUMMY_PLAYSTORE_LINK", "https://store.example/app");
    EXPECT_EQ(Constants::ANDROID_FB_BANNER(), "123_456");
    EXPECT_EQ(Constants::PLAYSTORELINK(), "https://store.example/app");
    // Read through the settings table: an override wins over the variable.
    platform::setSetting("audience_banner", "789_012");
    platform::setSetting("playstore_link", "https://store.example/other");
    EXPECT_EQ(Constants::ANDROID_FB_BANNER(), "789_012");
    EXPECT_EQ(Constants::PLAYSTORELINK(), "https://store.example/other");
    // Overrides are not tied to a scope as ScopedEnv is, so without this call they would stay in
    // force for later tests in the same process.
    platform::clearSettingOverrides();
}

TEST_F(UserPrefsTest, FreshInstallReadsZeroAndEmpty) {
    for (const auto& p : kIntProperties) EXPECT_EQ(p.get(), 0) << p.key;
    EXPECT_EQ(UserPrefs::Coins(), 0);
    EXPECT_EQ(UserPrefs::UserName(), "");
    EXPECT_EQ(UserPrefs::Language(), "");
}

TEST_F(UserPrefsTest, EachPropertyHasItsOwnKey) {
    // Distinct values everywhere: a property bound to the wrong key shows up
    // as a wrong value in itself or in its neighbour.
    int v = 101;
    // The twelve properties get 101 to 112, and the reads begin only after the last write. Two
    // properties sharing a key would leave the earlier one holding the later one's value.
    for (const auto& p : kIntProperties) p.set(v++);
    UserPrefs::UserName("Asha");
    UserPrefs::Language("Hindi");
    Wallet::set(4321, Wallet::Reason::Set);

    v = 101;
    for (const auto& p : kIntProperties) {
        EXPECT_EQ(p.get(), v) << p.key;
        EXPECT_EQ(Prefs::getInt(p.key), v) << p.key;
        ++v;
    }
    EXPECT_EQ(Prefs::getString("name"), "Asha");
    EXPECT_EQ(Prefs::getString("language"), "Hindi");
    EXPECT_EQ(UserPrefs::UserName(), "Asha");
    EXPECT_EQ(UserPrefs::Language(), "Hindi");
    // The balance is an integer under "coin", not a float.
    EXPECT_EQ(Prefs::getInt64("coin"), 4321);
    EXPECT_EQ(Prefs::kindOf("coin"), Prefs::Kind::Int);
    // Reading an integer entry as a float gives 0 and not 4321, so the store does not convert
    // between kinds.
    EXPECT_EQ(Prefs::getFloat("coin"), 0.0f);
}

TEST_F(UserPrefsTest, ANameIsCleanedOnReadingAndSaving) {
    // These bytes are four combining accents in UTF-8 with no letter to sit on, so nothing is left
    // of the name. Below, a line break between words becomes a space, a control character
    // disappears, and a trailing break leaves no space behind.
    eng::Prefs::setString(Constants::userName, "\xCC\x81\xCC\x81\xCC\x81\xCC\x81");
    EXPECT_EQ(UserPrefs::UserName(), "");
    eng::Prefs::setString(Constants::userName, "Asha\nPatel\x07");
    EXPECT_EQ(UserPrefs::UserName(), "Asha Patel");
    UserPrefs::UserName("Ravi\r\n");
    EXPECT_EQ(eng::Prefs::getString(Constants::userName), "Ravi");
}

TEST_F(UserPrefsTest, ShopListsLiveBesideTheChosenItems) {
    UserPrefs::Tabel(2);
    UserPrefs::Background(1);
    UserPrefs::CardFace(3);
    UserPrefs::CardBack(4);
    // "Table" differs from the chosen item's key "table" only in its capital, so keys must be
    // compared with case. Writing the lists second would expose a clash as an overwritten choice.
    Prefs::setString("Table", "2,");
    Prefs::setString("Background", "1,");
    Prefs::setString("CardFace", "3,5,");
    Prefs::setString("CardBack", "4,");

    EXPECT_EQ(UserPrefs::Tabel(), 2);
    EXPECT_EQ(UserPrefs::Background(), 1);
    EXPECT_EQ(UserPrefs::CardFace(), 3);
    EXPECT_EQ(UserPrefs::CardBack(), 4);
    EXPECT_EQ(Prefs::getString("Table"), "2,");
    EXPECT_EQ(Prefs::getString("Background"), "1,");
    EXPECT_EQ(Prefs::getString("CardFace"), "3,5,");
    EXPECT_EQ(Prefs::getString("CardBack"), "4,");
}

struct CoinCase {
    int64_t written;
    int64_t readBack;
};

class CoinsTest : public UserPrefsTest, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(CoinsTest, BalanceIsKeptExactly) {
    // A fresh store already reads 0, so without a balance to replace, the cases that expect 0
    // would pass even if the next set did nothing.
    Wallet::set(12345, Wallet::Reason::Set);  // something to replace
    Wallet::set(GetParam().written, Wallet::Reason::Set);
    EXPECT_EQ(UserPrefs::Coins(), GetParam().readBack);
    // The store is read directly because clamping done only in Coins would hide a negative entry.
    EXPECT_GE(Prefs::getInt64("coin"), 0) << "a negative balance reached the store";
}

INSTANTIATE_TEST_SUITE_P(
    Balances, CoinsTest,
    ::testing::Values(CoinCase{0, 0}, CoinCase{1, 1}, CoinCase{10000, 10000}, CoinCase{-1, 0}, CoinCase{-250000, 0},
                      CoinCase{std::numeric_limits<int64_t>::min(), 0}, CoinCase{16777216, 16777216},
                      CoinCase{16777217, 16777217},  // a float would round it to 16777216
                      CoinCase{16777219, 16777219}, CoinCase{40000810, 40000810}, CoinCase{1000000001, 1000000001},
                      CoinCase{std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()}));

TEST_F(UserPrefsTest, AnOlderFloatBalanceIsReadTruncatedTowardZeroAndKeptAsAnInteger) {
    // Converting NaN or an out-of-range float straight to an integer is undefined in C++, so these
    // need cases of their own: NaN reads as 0 and 3e38 as the largest int64_t. Negative balances
    // become 0, so -3.7 does not give -3.
    struct {
        float stored;
        int64_t read;
    } cases[] = {{12.9f, 12}, {0.99f, 0}, {-3.7f, 0}, {std::nanf(""), 0}, {3e38f, INT64_MAX}, {-3e38f, 0}};
    for (const auto& c : cases) {
        Prefs::setFloat("coin", c.stored);
        // This read is what turns the stored float into an integer, so the kind is checked after
        // it. The second read then takes the integer path and must agree.
        EXPECT_EQ(UserPrefs::Coins(), c.read) << c.stored;
        EXPECT_EQ(Prefs::kindOf("coin"), Prefs::Kind::Int) << c.stored;
        EXPECT_EQ(UserPrefs::Coins(), c.read) << c.stored << ", read again";
    }
}

TEST_F(UserPrefsTest, SettingsArePersistentNotCached) {
    UserPrefs::Sound(1);
    Wallet::set(500, Wallet::Reason::Set);
    Prefs::setInt("sound", 0);  // written by someone else, straight to the store
    EXPECT_EQ(UserPrefs::Sound(), 0);
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir / "prefs.sqlite"));
    EXPECT_EQ(UserPrefs::Coins(), 500);
    EXPECT_EQ(UserPrefs::Sound(), 0);
}

}  // namespace
