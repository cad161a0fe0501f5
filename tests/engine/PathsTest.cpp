/*
 * Checks where the engine puts its data, settings, state and cache folders, and that asking for a
 * folder also creates it. The answers depend on two things shared by the whole process:
 * environment variables and the override given to Paths::setDataDir. Tests therefore change
 * variables through a scoped object that puts the old value back, and the fixture clears the
 * override before and after each test. Paths are expected below a fresh temporary folder, with
 * HOME or the XDG variable pointing there before a folder is asked for.
 */
#include "engine/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using eng::Paths;

namespace {

// Sets or clears an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // A null value unsets the variable. The old value is copied first, because the pointer from
    // getenv may not survive the setenv that follows.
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
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set before, which differs from set to an empty string and
    // is restored by unsetting it.
    std::optional<std::string> old_;
};

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = ::testing::TempDir() + "paths-XXXXXX";
        // mkdtemp writes the unique name over the X characters in place, so dir can be taken from
        // tmpl only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        dir = tmpl;
        Paths::setDataDir({});
    }
    void TearDown() override {
        Paths::setDataDir({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(PathsTest, UsesXdgDataHomeAndCreatesThePrivateFolder) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
    // HOME points to a folder that doesn't exist, so a wrong use of the fallback would show up as
    // that folder being created.
    ScopedEnv home("HOME", (dir / "home").c_str());
    fs::path got = Paths::dataDir();
    EXPECT_EQ(got, dir / "xdg" / "rummy");
    EXPECT_TRUE(fs::is_directory(got));
    struct stat st {};
    ASSERT_EQ(::stat(got.c_str(), &st), 0);
    // The mask keeps the permission bits only: the owner has full access, group and others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(fs::exists(dir / "home"));
}

TEST_F(PathsTest, FallsBackToHomeWhenXdgIsUnsetEmptyOrRelative) {
    ScopedEnv home("HOME", (dir / "home").c_str());
    // The cast gives all the elements one type; a bare nullptr beside string literals would not
    // compile.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        fs::path got = Paths::dataDir();
        EXPECT_EQ(got, dir / "home" / ".local" / "share" / "rummy") << (value ? value : "(unset)");
        EXPECT_TRUE(fs::is_directory(got));
    }
    // The relative value must not have led to a folder below the current one.
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(PathsTest, OverrideWinsAndEmptyRestoresTheDefault) {
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
    Paths::setDataDir(dir / "custom" / "nested");
    EXPECT_EQ(Paths::dataDir(), dir / "custom" / "nested");
    EXPECT_TRUE(fs::is_directory(dir / "custom" / "nested"));
    Paths::setDataDir({});
    EXPECT_EQ(Paths::dataDir(), dir / "xdg" / "rummy");
}

TEST_F(PathsTest, RelativeOverrideIsPinnedToTheCurrentFolder) {
    fs::path before = fs::current_path();
    fs::current_path(dir);
    Paths::setDataDir("rel");
    // The current folder is switched back before dataDir is asked. An override resolved only at
    // that point would give before / "rel" instead of dir / "rel".
    fs::current_path(before);
    EXPECT_EQ(Paths::dataDir(), dir / "rel");
    EXPECT_TRUE(fs::is_directory(dir / "rel"));
}

// The desktop's settings, state and cache folders: each its own variable,
// the home fallback under a relative or missing one, and --data-dir's one
// folder for all of them.
TEST_F(PathsTest, ConfigStateAndCacheFollowTheirVariablesOrTheDataDirOverride) {
    ScopedEnv home("HOME", (dir / "home").c_str());
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").c_str());
    struct Case {
        const char* variable;
        fs::path (*folder)();
        // Relative to HOME, without the final "rummy" that every folder gets.
        fs::path underHome;
    };
    const Case cases[] = {{"XDG_CONFIG_HOME", &Paths::configDir, ".config"},
                          {"XDG_STATE_HOME", &Paths::stateDir, fs::path(".local") / "state"},
                          {"XDG_CACHE_HOME", &Paths::cacheDir, ".cache"}};
    for (const Case& c : cases) {
        {
            // The extra block ends this setting before the fallback values are tried.
            ScopedEnv xdg(c.variable, (dir / c.variable).c_str());
            EXPECT_EQ(c.folder(), dir / c.variable / "rummy");
            EXPECT_TRUE(fs::is_directory(dir / c.variable / "rummy"));
        }
        for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
            ScopedEnv xdg(c.variable, value);
            EXPECT_EQ(c.folder(), dir / "home" / c.underHome / "rummy") << c.variable << "=" << (value ? value : "(unset)");
        }
        // The variable is valid again here, so the override has to win over it and not merely over
        // the home fallback.
        ScopedEnv xdg(c.variable, (dir / c.variable).c_str());
        Paths::setDataDir(dir / "one");
        EXPECT_EQ(c.folder(), dir / "one") << c.variable;
        // Without this the next case would still get the override's folder instead of the one from
        // its variable.
        Paths::setDataDir({});
    }
    // None of them is the data folder, which stays where saves always were.
    EXPECT_EQ(Paths::dataDir(), dir / "data" / "rummy");
}

}  // namespace
