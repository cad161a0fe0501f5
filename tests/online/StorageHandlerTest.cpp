#include "online/StorageHandler.h"

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "online/MenuFixture.h"

using StorageUtilities::StorageHandler;
namespace fs = std::filesystem;

namespace {

class StorageHandlerTest : public menutest::MenuFixture {
protected:
    // Repeats the handler's own naming, so "App_Data" becomes App_Data.bin in the data folder. If
    // the handler changes its extension or folder, this has to change with it.
    fs::path file(const std::string& name) { return eng::Paths::dataDir() / (name + ".bin"); }
    std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole content. The stream closes on return, so the bytes are in the file before
    // the next LoadData() call.
    void write(const fs::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
};

TEST_F(StorageHandlerTest, SavesCompactJsonInTheDataFolderAndLoadsItBack) {
    eng::LogCapture log;
    const eng::Json apps = eng::Json::parse(R"([{"name":"Chess","icon":"https://x/1.png"},{"name":"Ludo"}])");
    ASSERT_TRUE(StorageHandler::SaveData(apps, "App_Data"));
    EXPECT_TRUE(log.contains("Creating new file"));
    // Compares bytes, not values: the text has no spaces, and the keys come out sorted, with
    // "icon" before "name" although the input had them the other way round.
    EXPECT_EQ(read(file("App_Data")), R"([{"icon":"https://x/1.png","name":"Chess"},{"name":"Ludo"}])");
    auto back = StorageHandler::LoadData("App_Data");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, apps);
    EXPECT_FALSE(fs::exists(StorageHandler::TempPathFor(file("App_Data"))));
}

TEST_F(StorageHandlerTest, SecondSaveWithAShorterListLeavesExactlyTheSecondList) {
    // The first list has to be longer than the second. Writing the 5 bytes of ["x"] over it
    // without cutting the file would leave a tail of the old text behind.
    ASSERT_TRUE(StorageHandler::SaveData(eng::Json::parse(R"(["alpha-long-entry","beta-long-entry","gamma"])"), "App_Data"));
    eng::LogCapture log;
    ASSERT_TRUE(StorageHandler::SaveData(eng::Json::parse(R"(["x"])"), "App_Data"));
    EXPECT_TRUE(log.contains("Writing in Existing file"));
    EXPECT_FALSE(log.contains("Creating new file"));
    EXPECT_EQ(read(file("App_Data")), R"(["x"])");
    auto back = StorageHandler::LoadData("App_Data");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, eng::Json::parse(R"(["x"])"));
}

// A save interrupted after writing its temporary file leaves that file
// behind; the real file still holds the last complete save, and the next save
// replaces the leftover.
TEST_F(StorageHandlerTest, LeftoverTemporaryFileDoesNotCorruptTheRealOne) {
    ASSERT_TRUE(StorageHandler::SaveData(eng::Json::parse(R"([1,2,3])"), "App_Data"));
    const fs::path tmp = StorageHandler::TempPathFor(file("App_Data"));
    write(tmp, R"([4,5,6,7,8,9,10,11,)");  // a save cut short mid-write
    auto still = StorageHandler::LoadData("App_Data");
    ASSERT_TRUE(still);
    EXPECT_EQ(*still, eng::Json::parse("[1,2,3]"));

    ASSERT_TRUE(StorageHandler::SaveData(eng::Json::parse(R"([42])"), "App_Data"));
    EXPECT_EQ(read(file("App_Data")), "[42]");
    EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(StorageHandlerTest, FailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(StorageHandler::SaveData(eng::Json::parse(R"(["keep"])"), "App_Data"));
    // A folder where the temporary file should go makes the save fail.
    const fs::path tmp = StorageHandler::TempPathFor(file("App_Data"));
    fs::create_directory(tmp);
    eng::LogCapture log;
    EXPECT_FALSE(StorageHandler::SaveData(eng::Json::parse(R"(["new"])"), "App_Data"));
    EXPECT_TRUE(log.contains("Excption : "));
    EXPECT_EQ(read(file("App_Data")), R"(["keep"])");
}

// One row of the load table. The two flags are separate because a missing file and a saved null
// both give no value yet are not logged as failures.
struct LoadCase {
    const char* content;  // nullptr: no file
    bool value;
    bool logsFailure;
};

TEST_F(StorageHandlerTest, LoadGivesAnArrayOrNothing) {
    const LoadCase cases[] = {
        {nullptr, false, false},     // no file
        {"null", false, false},      // a saved null
        {"[]", true, false},         // an empty list is a list
        {"[1,{\"a\":2}]", true, false},
        {"{\"a\":1}", false, true},  // an object is not a list
        {"42", false, true},
        {"[1,2", false, true},       // cut short
        {"", false, true},           // empty file
        {"\xff\xfe[", false, true},  // not text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        // Clears the previous row's file, so that the row without content really runs with no
        // file. Removing a file that does not exist is no error.
        fs::remove(file("App_Data"));
        if (c.content) write(file("App_Data"), c.content);
        eng::LogCapture log;
        auto v = StorageHandler::LoadData("App_Data");
        EXPECT_EQ(v.has_value(), c.value);
        if (v) {
            EXPECT_TRUE(v->is_array());
        }
        EXPECT_EQ(log.contains("Excption : "), c.logsFailure);
    }
}

TEST_F(StorageHandlerTest, NamesThatWouldLeaveTheDataFolderAreRefused) {
    for (const char* name : {"../App_Data", "sub/App_Data", "..\\App_Data", "..", "", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        eng::LogCapture log;
        EXPECT_FALSE(StorageHandler::SaveData(eng::Json::array({1}), name));
        EXPECT_FALSE(StorageHandler::LoadData(name));
        // One refusal comes from SaveData and one from LoadData; the capture is new for each name,
        // so the count does not add up over the loop.
        EXPECT_EQ(log.count("Excption : refused the file name"), 2);
    }
    // Nothing was written next to the data folder.
    EXPECT_FALSE(fs::exists(eng::Paths::dataDir().parent_path() / "App_Data.bin"));
    // A dot inside a name is allowed, so the check must not refuse every name that contains one.
    EXPECT_TRUE(StorageHandler::SaveData(eng::Json::array({1}), "App_Data.v2"));
}

// A saved list nested 100,000 levels deep, one larger than any list the game
// saves, or something other than a file under the name is refused on
// reading and left as it is.
TEST_F(StorageHandlerTest, ADeepOrOversizedSavedListIsRefusedAndLeftAsItIs) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string huge = "[\"" + std::string(size_t{3} << 20, 'x') + "\"]";
    const struct {
        const std::string& text;
        const char* reason;
    } cases[] = {{deep, "nested deeper than 64 levels"}, {huge, "is larger than the 2097152 bytes allowed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        write(file("App_Data"), c.text);
        eng::LogCapture log;
        EXPECT_FALSE(StorageHandler::LoadData("App_Data"));
        EXPECT_TRUE(log.contains("Excption : "));
        EXPECT_TRUE(log.contains(c.reason));
        EXPECT_EQ(read(file("App_Data")), c.text);
    }
    fs::remove(file("App_Data"));
    fs::create_directory(file("App_Data"));
    eng::LogCapture log;
    EXPECT_FALSE(StorageHandler::LoadData("App_Data"));
    EXPECT_TRUE(log.contains("is a folder"));
    EXPECT_TRUE(fs::is_directory(file("App_Data")));
}

}  // namespace
