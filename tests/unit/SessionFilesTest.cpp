// The agent's files in the user's session: its autostart entry and its crash reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "linux/CrashReportFolder.h"
#include "linux/DesktopEntry.h"
#include "linux/LocalFiles.h"
#include "linux/XdgAutostart.h"

namespace kivrel {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Checks what the agent writes to disk against real temporary folders: file modes, autostart
// entries and crash reports. Each test makes its own folder, lets the class under test write
// there, then reads the result back through the file system rather than trusting return values
// alone. The umask and the signal that ends a process belong to the whole process, so one test
// puts the umask back at its end and another crashes in a forked child.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LocalFiles, ModesFollowTheUmaskTheReplacedFileOrPrivacy) {
    TempFolder folder;
    const auto modeOf = [](const std::string& path) {
        // Zeroed first, so a failed stat gives mode 0, which matches none of the expected modes.
        struct stat s {};
        ::stat(path.c_str(), &s);
        // Drops the file type bits and keeps the permissions with setuid, setgid and sticky.
        return s.st_mode & 07777;
    };
    // umask returns the previous mask, which is put back at the end because the mask applies to
    // the whole process.
    const mode_t saved = ::umask(077);
    ASSERT_TRUE(LocalFiles::write(folder / "new", "x"));
    EXPECT_EQ(modeOf(folder / "new"), 0600u);  // as creating it would, under umask 077
    ::umask(022);
    // A new file asks for 0666, and 0666 without the bits of 022 is 0644.
    ASSERT_TRUE(LocalFiles::write(folder / "other", "x"));
    EXPECT_EQ(modeOf(folder / "other"), 0644u);
    ::chmod((folder / "other").c_str(), 0640);
    // The mask is still 022, so a file made afresh would be 0644; 0640 can come just from the file
    // being replaced.
    ASSERT_TRUE(LocalFiles::write(folder / "other", "y"));
    EXPECT_EQ(modeOf(folder / "other"), 0640u);  // a replaced file keeps its mode
    // What the user saves from the debugging capture is theirs alone, whatever the umask.
    LocalFiles files;
    // Also under umask 022, so 0600 here is the method's own choice and not the mask's.
    ASSERT_TRUE(files.writeAtomically(folder / "screenshot.png", {1, 2, 3}));
    EXPECT_EQ(modeOf(folder / "screenshot.png"), 0600u);
    ::umask(saved);
}

TEST(XdgAutostart, AddsOneEntryPerBundleAndRemovesOnlyWhatItIsAsked) {
    TempFolder home;
    XdgAutostart items(home / "autostart");
    // This file lies beside the autostart folder and is the target of the removal by
    // "../placeholder" further down.
    std::ofstream(home / "placeholder");  // the folder does not exist yet: it is made
    // The quote, the dollar sign and the percent sign each need escaping in an Exec line; the
    // apostrophe and the spaces do not once the path is in double quotes.
    const std::string agent = home / "Kivrel's \"odd\" $place 100%/KivrelAgent.app";
    ASSERT_TRUE(items.insertLast(agent));
    ASSERT_TRUE(items.insertLast(agent));  // again at the next start: still one entry
    // Another program's entry, which has to be listed and to survive the removal. The hidden file
    // after it must not be listed, so the snapshot holds two items: this one and the agent's.
    std::ofstream(home / "autostart/notes.desktop") << "[Desktop Entry]\nExec=notes\n";
    std::ofstream(home / "autostart/.hidden.desktop") << "[Desktop Entry]\n";

    auto list = items.snapshot();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const std::string entry = readFile(home / "autostart/KivrelAgent.desktop");
    // Quoted as the Desktop Entry rules ask, then escaped once more as a string value.
    EXPECT_NE(entry.find(R"(Exec="/)"), std::string::npos) << entry;
    // Traced by character: a quote becomes \" by the quoting rule and \\" as a string value, $
    // becomes \\$ in the same two steps, and % becomes %% so that it is not read as a field code.
    // TryExec below is no command line, so there the path stands unquoted.
    const std::string quoted =
        R"(Kivrel's \\"odd\\" \\$place 100%%/KivrelAgent.app/Contents/MacOS/KivrelAgent")";
    EXPECT_NE(entry.find(quoted), std::string::npos) << entry;
    // Once the program is gone (the package removed), the session skips the entry.
    EXPECT_NE(entry.find("\nTryExec=" + home.path() +
                         "/Kivrel's \"odd\" $place 100%/KivrelAgent.app/Contents/MacOS/"
                         "KivrelAgent\n"),
              std::string::npos)
        << entry;
    // The single quotes keep the shell from splitting the path. The result is 0 just when
    // desktop-file-validate is installed and accepts the entry.
    const std::string validate =
        "desktop-file-validate '" + (home / "autostart/KivrelAgent.desktop") + "'";
    EXPECT_EQ(std::system(validate.c_str()), 0) << entry;

    // The display name is the entry's file name, which is how the agent's own item is told from
    // the other program's.
    for (const LoginItem& item : *list) {
        if (item.displayName == "KivrelAgent.desktop") {
            EXPECT_TRUE(items.remove(item));
        }
    }
    EXPECT_FALSE(fs::exists(home / "autostart/KivrelAgent.desktop"));
    EXPECT_TRUE(fs::exists(home / "autostart/notes.desktop"));
    // A name that climbs out of the folder is refused, and the file it points to stays.
    EXPECT_FALSE(items.remove({"../placeholder", ""}));
    EXPECT_TRUE(fs::exists(home / "placeholder"));
}

TEST(XdgAutostart, AnUnwritableFolderIsNoList) {
    // Permission bits do not hold root back, so the insertion would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    TempFolder home;
    fs::create_directories(home / "autostart");
    ::chmod((home / "autostart").c_str(), 0500);
    XdgAutostart items(home / "autostart");
    EXPECT_FALSE(items.insertLast("/opt/KivrelAgent.app"));
    ::chmod((home / "autostart").c_str(), 0700);
}

// A path that exists but is no folder yields no list at all, which callers can tell from an empty
// list.
TEST(XdgAutostart, AFileInPlaceOfTheFolderIsNoList) {
    TempFolder home;
    std::ofstream(home / "autostart") << "not a folder";
    XdgAutostart items(home / "autostart");
    EXPECT_FALSE(items.snapshot());
    EXPECT_FALSE(items.insertLast("/opt/KivrelAgent.app"));
}

TEST(CrashReportFolder, AFatalSignalLeavesAReport) {
    TempFolder state;
    const std::string folder = state / "crashes";
    // The crash happens in a child because the signal ends the process that raises it. The child
    // leaves through _exit, so it never runs the test runner's own cleanup; code 3 means the
    // handler was not installed and 4 that the signal did not end it.
    const pid_t child = ::fork();
    if (child == 0) {
        CrashReportFolder reports(folder);
        if (!reports.installHandler("9.9 (build 42)")) ::_exit(3);
        ::raise(SIGSEGV);
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit codes 3 and 4 both fail here, since they count as a normal exit and not as an end by
    // signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal still ends the process";
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    // A second object on the same folder, because the child's memory is gone: whatever is found
    // must have come through the disk.
    CrashReportFolder reports(folder);
    const auto found = reports.reports();
    ASSERT_EQ(found.size(), 1u);
    const std::string text = readFile(found[0].path);
    EXPECT_NE(text.find("KivrelAgent 9.9 (build 42)\nsignal 11\ntime "), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos) << text;
    EXPECT_GT(found[0].time, 0);
}

}  // namespace
}  // namespace kivrel
