// The settings files: what two writers leave, how files are replaced and protected,
// and what happens to a file that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "TempFolder.h"
#include "base/ValueFormatter.h"
#include "linux/FilePreferences.h"

namespace kivrel {
namespace {

namespace fs = std::filesystem;
// The domain name is also the file's base name, so the lock, temporary and set-aside names spelled
// out in the tests below must change along with it.
constexpr char kDomain[] = "org.kivrel.Kivrel";

class FilePreferencesTest : public ::testing::Test {
protected:
    // Each call gives a separate object over the same folder, so a second one stands for another
    // process or a restart: what it returns should have come through the file. Reports of all
    // these objects land in the one vector, and the callback holds the fixture's address, so no
    // object may outlive its test.
    FilePreferences make() {
        return FilePreferences(folder(), [this](const std::string& m) { reports.push_back(m); });
    }
    // Naming the folder does not create it. Tests that plant a file first create it themselves;
    // the others leave that to synchronize.
    std::string folder() const { return temp / "config/kivrel"; }
    std::string file() const { return folder() + "/" + kDomain + ".plist"; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename());
        // Directory iteration has no defined order. Sorting makes lists comparable and puts names
        // with a leading dot first, which lookups by position rely on.
        std::sort(names.begin(), names.end());
        return names;
    }

    test::TempFolder temp;
    std::vector<std::string> reports;
};

TEST_F(FilePreferencesTest, EveryValueTypeSurvivesTheFile) {
    // The values are picked to break a careless writer: an integer wider than 32 bits, text
    // outside ASCII with characters XML must escape, bytes that are not text (0x00, 0xFF), and an
    // empty array inside another.
    Value::Dictionary all{
        {"bool", Value::boolean(true)},
        {"negative", Value::integer(-123456789012LL)},
        {"mask", Value::integer(0x1800)},
        {"real", Value::real(1.1f)},
        {"string", Value::string("Grüße \"quoted\" <tag> & more")},
        {"data", Value::data({0x00, 0xFF, 0x10, 0x80})},
        {"date", Value::date({787566600})},  // the XML format keeps whole seconds
        {"nested", Value::dictionary({{"keycode", Value::string("12")},
                                      {"list", Value::array({Value::integer(1), Value::array({}),
                                                             Value::string("x")})}})},
    };
    FilePreferences writer = make();
    writer.setDomain(kDomain, all);
    ASSERT_TRUE(writer.synchronize(kDomain));

    FilePreferences reader = make();
    EXPECT_EQ(reader.copyDomain(kDomain), all);
    // 1.1f widened to double is about 1.10000002, not 1.1. The exact comparison holds only if the
    // file carries enough digits to give back the same number.
    EXPECT_EQ(reader.copyValue("real", kDomain)->asNumber(), static_cast<double>(1.1f));
}

TEST_F(FilePreferencesTest, TwoWritersKeepEachOthersKeys) {
    FilePreferences agent = make();
    FilePreferences pane = make();
    agent.copyDomain(kDomain);  // both have read the (empty) domain before writing
    pane.copyDomain(kDomain);

    // Neither object knows of the other's change. If the pane wrote out just its own view, which
    // was empty when read, the agent's key would be lost.
    agent.setValue("AnimateOverlay", Value::boolean(false), kDomain);
    pane.setValue("modifierKeyMask", Value::integer(0x1100), kDomain);
    ASSERT_TRUE(agent.synchronize(kDomain));
    ASSERT_TRUE(pane.synchronize(kDomain));

    // The pane's write kept the agent's key; the agent sees the pane's key once it synchronises.
    EXPECT_EQ(pane.copyValue("AnimateOverlay", kDomain), Value::boolean(false));
    // The agent still answers from its last synchronisation, which came before the pane's write.
    EXPECT_FALSE(agent.copyValue("modifierKeyMask", kDomain));
    ASSERT_TRUE(agent.synchronize(kDomain));
    EXPECT_EQ(agent.copyValue("modifierKeyMask", kDomain), Value::integer(0x1100));

    // A later write of the same key wins; a removal reaches the other side too.
    agent.setValue("modifierKeyMask", Value::integer(0x1800), kDomain);
    agent.removeValue("AnimateOverlay", kDomain);
    agent.synchronize(kDomain);
    pane.synchronize(kDomain);
    EXPECT_EQ(pane.copyValue("modifierKeyMask", kDomain), Value::integer(0x1800));
    EXPECT_FALSE(pane.copyValue("AnimateOverlay", kDomain));
}

TEST_F(FilePreferencesTest, ConcurrentProcessesLoseNoWrite) {
    constexpr int kProcesses = 4;
    constexpr int kWrites = 25;
    make().synchronize(kDomain);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Real processes are used because each child gets its own copy of memory, leaving the
        // files as the only thing they share.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child builds its own object and drops reports, since anything added to its copy
            // of the vector would never reach the parent.
            FilePreferences mine(folder(), [](const std::string&) {});
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                // Keys run from p0-0 to p3-24 and never repeat, so an overwritten update shows up
                // as a missing key.
                mine.setValue("p" + std::to_string(p) + "-" + std::to_string(i), Value::integer(i),
                              kDomain);
                // After the first failure the && skips further synchronising, and the child exits
                // with 1.
                ok = ok && mine.synchronize(kDomain).ok();
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All children must have ended before the file is counted. WIFEXITED also catches a child
    // killed by a signal, which has no exit code to check.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    FilePreferences reader = make();
    // 4 processes times 25 writes make 100 keys.
    EXPECT_EQ(reader.copyDomain(kDomain).size(), size_t{kProcesses * kWrites});
}

TEST_F(FilePreferencesTest, WritesReplaceTheFileAndLeaveNothingBehind) {
    FilePreferences prefs = make();
    prefs.setValue("a", Value::integer(1), kDomain);
    ASSERT_TRUE(prefs.synchronize(kDomain));
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);

    prefs.setValue("a", Value::integer(2), kDomain);
    ASSERT_TRUE(prefs.synchronize(kDomain));
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);

    // A new file renamed over the old one has its own inode, while writing in place would keep the
    // number. Readers therefore see either the old content or the new, never half of it.
    EXPECT_NE(before.st_ino, after.st_ino) << "the file is replaced, not rewritten in place";
    EXPECT_EQ(entries(),
              (std::vector<std::string>{".org.kivrel.Kivrel.lock", "org.kivrel.Kivrel.plist"}));
}

TEST_F(FilePreferencesTest, TemporaryFilesOfWritersThatDiedAreRemoved) {
    fs::create_directories(folder());
    // The name follows the pattern of a temporary file: a dot, the final name, then six
    // characters. The unnamed stream closes at the end of the statement, so the text is on disk
    // before the writer looks.
    std::ofstream(folder() + "/.org.kivrel.Kivrel.plist.Ab3dE9") << "<plist><dict><key>half";
    // Cleaning up goes by domain, so this one has to survive.
    std::ofstream(folder() + "/.org.other.plist.Zz0099") << "another domain's";
    FilePreferences prefs = make();
    prefs.setValue("a", Value::integer(1), kDomain);
    ASSERT_TRUE(prefs.synchronize(kDomain));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{".org.kivrel.Kivrel.lock", ".org.other.plist.Zz0099",
                                        "org.kivrel.Kivrel.plist"}));
}

TEST_F(FilePreferencesTest, FilesArePrivateAndFoldersAreCreated) {
    FilePreferences prefs = make();
    prefs.setValue("a", Value::integer(1), kDomain);
    ASSERT_TRUE(prefs.synchronize(kDomain));
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The parent folder was missing too, so each level created on the way must be private, not
    // just the last.
    ASSERT_EQ(::stat((temp / "config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FilePreferencesTest, UnreadableFileIsKeptAsideAndReportedOnce) {
    fs::create_directories(folder());
    const std::string garbage = "<plist><dict><key>broken";
    std::ofstream(file()) << garbage;

    FilePreferences prefs = make();
    EXPECT_TRUE(prefs.copyDomain(kDomain).empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("could not be read"), std::string::npos);

    prefs.setValue("a", Value::integer(1), kDomain);
    ASSERT_TRUE(prefs.synchronize(kDomain));
    // The second pass meets the good file written by the first, so it must not report again.
    ASSERT_TRUE(prefs.synchronize(kDomain));
    EXPECT_EQ(reports.size(), 1u);

    std::vector<std::string> names = entries();
    ASSERT_EQ(names.size(), 3u);
    // The set-aside name begins with the full name of the settings file and is longer, so it sorts
    // right after it, third behind the lock file and the new file.
    std::string aside = folder() + "/" + names[2];
    EXPECT_EQ(names[2].rfind("org.kivrel.Kivrel.plist.unreadable-", 0), 0u) << names[2];
    std::stringstream kept;
    kept << std::ifstream(aside).rdbuf();
    EXPECT_EQ(kept.str(), garbage);
    EXPECT_EQ(make().copyValue("a", kDomain), Value::integer(1));
}

// Files a careless user or a hostile program may leave at the settings path: each is
// set aside and reported, the settings start empty, and nothing blocks or crashes.
TEST_F(FilePreferencesTest, HostileFilesAreSetAsideWithoutHangingOrCrashing) {
    // The XML is well formed, so depth alone is the trouble: code that recurses once per level
    // could run out of stack at 20,000.
    const std::string nested = [] {
        std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
        for (int i = 0; i < 20000; ++i) xml += "<array>";
        for (int i = 0; i < 20000; ++i) xml += "</array>";
        return xml + "</dict></plist>";
    }();
    // clang-format off
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"20,000 nested arrays", [&](const std::string& path) { std::ofstream(path) << nested; }},
        {"a FIFO behind a link",
         [&](const std::string& path) {
             // Opening a FIFO for reading normally blocks until a writer comes, and none does
             // here. In the next case, reading /dev/zero to its end would never finish.
             ASSERT_EQ(::mkfifo((folder() + "/fifo").c_str(), 0600), 0);
             fs::create_symlink(folder() + "/fifo", path);
         }},
        {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    // clang-format on
    for (const auto& [what, make_file] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(folder());
        fs::create_directories(folder());
        // The vector is shared by all cases, so it is emptied for the count below to cover this
        // case alone.
        reports.clear();
        make_file(file());
        FilePreferences prefs = make();
        EXPECT_TRUE(prefs.copyDomain(kDomain).empty());
        EXPECT_EQ(reports.size(), 1u);
        prefs.setValue("a", Value::integer(1), kDomain);
        // Saving works only if the path was cleared: a file cannot be renamed over a folder, for
        // example.
        EXPECT_TRUE(prefs.synchronize(kDomain));
        EXPECT_EQ(make().copyValue("a", kDomain), Value::integer(1));
    }
}

TEST_F(FilePreferencesTest, IntegersBeyondSixtyFourSignedBitsCountAsAbsent) {
    fs::create_directories(folder());
    // The text is written by hand because a Value cannot hold the first two numbers.
    // 9223372036854775808 is 2^63, one more than the largest signed 64-bit integer; the last two
    // entries are the exact limits and must still be read.
    std::ofstream(file()) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                          << "<key>huge</key><integer>99999999999999999999</integer>"
                          << "<key>unsigned</key><integer>9223372036854775808</integer>"
                          << "<key>minus</key><integer>-1</integer>"
                          << "<key>least</key><integer>-9223372036854775808</integer>"
                          << "<key>most</key><integer>9223372036854775807</integer></dict></plist>";
    FilePreferences prefs = make();
    EXPECT_EQ(prefs.copyValue("huge", kDomain), std::nullopt);
    EXPECT_EQ(prefs.copyValue("unsigned", kDomain), std::nullopt);
    EXPECT_EQ(prefs.copyValue("minus", kDomain), Value::integer(-1));
    EXPECT_EQ(prefs.copyValue("least", kDomain),
              Value::integer(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(prefs.copyValue("most", kDomain),
              Value::integer(std::numeric_limits<std::int64_t>::max()));
    // A number out of range costs just its own key: the file still counts as readable and is not
    // set aside.
    EXPECT_TRUE(reports.empty());
}

TEST_F(FilePreferencesTest, ModerateNestingIsRead) {
    Value value = Value::integer(7);
    // The 7 ends up inside 100 arrays. Together with the 20,000 levels refused above, this
    // brackets any depth limit of the reader.
    for (int i = 0; i < 100; ++i) value = Value::array({value});
    FilePreferences writer = make();
    writer.setValue("deep", value, kDomain);
    ASSERT_TRUE(writer.synchronize(kDomain));
    EXPECT_EQ(make().copyValue("deep", kDomain), value);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FilePreferencesTest, FailedWriteKeepsTheChangeAndSaysWhy) {
    fs::create_directories(temp / "config");
    // A plain file in the folder's place makes creating the folder fail whatever rights the user
    // running the test has.
    std::ofstream(folder()) << "a file where the folder should be";

    FilePreferences prefs = make();
    prefs.setValue("a", Value::integer(1), kDomain);
    Status status = prefs.synchronize(kDomain);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message().find(folder()), std::string::npos) << status.message();
    EXPECT_EQ(prefs.copyValue("a", kDomain), Value::integer(1));

    fs::remove(folder());
    // The value is not set again: the change kept from the failed attempt is what gets written
    // now.
    ASSERT_TRUE(prefs.synchronize(kDomain));
    EXPECT_EQ(make().copyValue("a", kDomain), Value::integer(1));
}

TEST_F(FilePreferencesTest, DomainNamesCannotLeaveTheFolder) {
    for (const char* bad : {"../escape", "a/b", ".hidden", "", "x y"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FilePreferences::isValidDomainName(bad));
        FilePreferences prefs = make();
        // Setting a value returns no status here, so the refusal of a bad name is checked at
        // synchronize.
        prefs.setValue("a", Value::integer(1), bad);
        EXPECT_FALSE(prefs.synchronize(bad));
    }
    EXPECT_FALSE(fs::exists(temp / "escape.plist"));
    EXPECT_TRUE(FilePreferences::isValidDomainName("org.kivrel.Kivrel"));
}

}  // namespace
}  // namespace kivrel
