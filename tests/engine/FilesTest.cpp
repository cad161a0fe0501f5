// Whole-file reads take regular files of bounded size only; whole-file
// writes replace nothing but a regular file, through a rename.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Files.h"
#include "engine/ImageCodec.h"

namespace fs = std::filesystem;

namespace {

// Every test works in its own folder, named after the process id so that test programs running
// side by side don't share one.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("files-test-" + std::to_string(::getpid()));
        // A folder left by a killed run with the same process id would otherwise make mkfifo fail
        // on a name that already exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed clean-up through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir, ec);
    }
    fs::path fifo(const std::string& name) {
        const fs::path p = dir / name;
        EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        return p;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller's next line reads it.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir;
};

TEST_F(FilesTest, ReadsOnlyRegularFilesWithinTheLimit) {
    write(dir / "small", "twelve bytes");
    // The limit is inclusive: the text is exactly 12 bytes and passes with 12, while the case
    // below refuses the same file with 11.
    EXPECT_EQ(eng::readWholeFile(dir / "small", nullptr, 12).value_or("-"), "twelve bytes");
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path path;
        std::size_t limit;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/zero", eng::kMaxWholeFileBytes, "is not a regular file"},  // endless
        {fifo("pipe"), eng::kMaxWholeFileBytes, "is not a regular file"},  // nobody writes: never waited on
        {dir / "folder", eng::kMaxWholeFileBytes, "is a folder"},
        {dir / "small", 11, "is larger than the 11 bytes allowed"},
        {dir / "missing", eng::kMaxWholeFileBytes, "could not open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string why;
        EXPECT_FALSE(eng::readWholeFile(c.path, &why, c.limit).has_value());
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // The message must name the path as well as the reason, so that a log line alone tells
        // which file was refused.
        EXPECT_NE(why.find(c.path.string()), std::string::npos) << why;
    }
}

TEST_F(FilesTest, WritesReplaceOnlyARegularFileOrNothing) {
    ASSERT_TRUE(eng::writeFileAtomically(dir / "new", "one"));
    // The first write creates the file, the second has to replace an existing one.
    ASSERT_TRUE(eng::writeFileAtomically(dir / "new", "two"));
    EXPECT_EQ(eng::readWholeFile(dir / "new").value_or(""), "two");
    EXPECT_FALSE(fs::exists(dir / "new.tmp"));

    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "new", dir / "link");
    const fs::path pipe = fifo("pipe");
    struct Case {
        fs::path path;
        const char* reason;
    };
    const Case cases[] = {
        {pipe, "is not a regular file"},
        {dir / "folder", "is a folder"},
        {dir / "link", "is a symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        // symlink_status looks at the link itself; status would follow it to the regular file
        // "new" and miss a link that had been replaced.
        const auto before = fs::symlink_status(c.path).type();
        std::string why;
        EXPECT_FALSE(eng::writeFileAtomically(c.path, "replaced", &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(fs::symlink_status(c.path).type(), before) << "left as it was";
        // A refused write must leave no temporary file either; going through symlink_status also
        // finds a dangling link under that name.
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.path.string() + ".tmp")));
    }
    EXPECT_EQ(eng::readWholeFile(dir / "new").value_or(""), "two") << "not written through the link";

    // Something other than a file under the temporary name is neither
    // written through nor removed, and the target stays as it was.
    const fs::path tmpPipe = fifo("kept.tmp");
    // The pipe occupies "kept.tmp", the name that writing "kept" uses for its temporary file, so
    // the target is fine and only the temporary name is in the way.
    write(dir / "kept", "old");
    std::string why;
    EXPECT_FALSE(eng::writeFileAtomically(dir / "kept", "new", &why));
    // The reason names the temporary file, not the target.
    EXPECT_NE(why.find("kept.tmp is not a regular file"), std::string::npos) << why;
    EXPECT_TRUE(fs::is_fifo(tmpPipe));
    EXPECT_EQ(eng::readWholeFile(dir / "kept").value_or(""), "old");
}

TEST_F(FilesTest, PicturesAreSavedOnlyOverRegularFiles) {
    eng::Picture pic(2, 2);
    // The pipe has no reader, so a plain blocking open for writing would hang here instead of
    // returning false.
    const fs::path pipe = fifo("shot.png");
    EXPECT_FALSE(eng::savePng(pic, pipe));
    EXPECT_TRUE(fs::is_fifo(pipe));
    fs::create_directory(dir / "shots.png");
    EXPECT_FALSE(eng::savePng(pic, dir / "shots.png"));
    EXPECT_TRUE(fs::is_directory(dir / "shots.png"));
}

}  // namespace
