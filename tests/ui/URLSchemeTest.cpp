// The agent registered as the desktop's handler of kivrel: addresses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "qt/DBusURLEvents.h"

namespace kivrel {
namespace {

namespace fs = std::filesystem;

// The tests point the XDG folders at a temporary home, let DBusURLEvents register the agent there,
// and compare the resulting files as text. The environment must be set before the call, or the
// real user's settings would be edited. The first test covers the contents of the list and of the
// desktop entry, the second a list that is a symbolic link or cannot be read.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(URLScheme, TheDefaultHandlerIsSetWithoutLosingTheUsersOtherChoices) {
    char pattern[] = "/tmp/kivrel-scheme-XXXXXX";
    const fs::path home = ::mkdtemp(pattern);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    // Only the config folder is made here; the data/applications folder has to come from the
    // registration itself.
    fs::create_directories(home / "config");
    // The stream is a temporary, so the file is flushed and closed before the registration reads
    // it.
    std::ofstream(home / "config/mimeapps.list")
        << "[Added Associations]\ntext/plain=editor.desktop;\n\n"
           "[Default Applications]\nx-scheme-handler/kivrel=old.desktop\n"
           "text/html=browser.desktop\n\n[Removed Associations]\nimage/png=viewer.desktop;\n";

    DBusURLEvents events("/opt/Kivrel Panes/KivrelAgent");
    ASSERT_TRUE(events.setDefaultHandlerForURLScheme("kivrel", "org.kivrel.KivrelAgent"));
    // The whole file is compared: old.desktop gives way in its own line, while the other sections,
    // the blank lines and the order stay as they were.
    EXPECT_EQ(readFile(home / "config/mimeapps.list"),
              "[Added Associations]\ntext/plain=editor.desktop;\n\n"
              "[Default Applications]\nx-scheme-handler/kivrel=org.kivrel.KivrelAgent.desktop\n"
              "text/html=browser.desktop\n\n[Removed Associations]\nimage/png=viewer.desktop;\n");
    const std::string entry = readFile(home / "data/applications/org.kivrel.KivrelAgent.desktop");
    // The path holds a space, so without the quotes the desktop would take "/opt/Kivrel" as the
    // program.
    EXPECT_NE(entry.find("Exec=\"/opt/Kivrel Panes/KivrelAgent\" %u\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/kivrel;\n"), std::string::npos) << entry;

    // No list yet: one with just that section.
    fs::remove(home / "config/mimeapps.list");
    ASSERT_TRUE(events.setDefaultHandlerForURLScheme("kivrel", "org.kivrel.KivrelAgent"));
    EXPECT_EQ(readFile(home / "config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/kivrel=org.kivrel.KivrelAgent.desktop\n");
    // Names that could leave the folder or break the line are refused.
    EXPECT_FALSE(events.setDefaultHandlerForURLScheme("kivrel", "../evil"));
    // A line break in the scheme would split the entry into two lines of the list.
    EXPECT_FALSE(events.setDefaultHandlerForURLScheme("kiv\nrel", "org.kivrel.KivrelAgent"));
    fs::remove_all(home);
}

TEST(URLScheme, AListThatIsALinkStaysOneAndAnUnreadableOneIsLeftAlone) {
    // The process number keeps the folders of test runs going on at the same time apart.
    const fs::path home =
        fs::temp_directory_path() / ("kivrel-links-" + std::to_string(::getpid()));
    fs::create_directories(home / "config");
    fs::create_directories(home / "dotfiles");
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    std::ofstream(home / "dotfiles/mimeapps.list")
        << "[Default Applications]\ntext/html=web.desktop\n";
    // A relative target is resolved from the link's own folder, config, so ".." leads to home and
    // on to dotfiles.
    fs::create_symlink("../dotfiles/mimeapps.list", home / "config/mimeapps.list");

    DBusURLEvents events("/opt/Kivrel/KivrelAgent");
    ASSERT_TRUE(events.setDefaultHandlerForURLScheme("kivrel", "org.kivrel.KivrelAgent"));
    // Renaming a new file over the link would turn it into a plain file and leave the one in
    // dotfiles stale.
    EXPECT_TRUE(fs::is_symlink(home / "config/mimeapps.list"));
    EXPECT_EQ(readFile(home / "dotfiles/mimeapps.list"),
              "[Default Applications]\ntext/html=web.desktop\n"
              "x-scheme-handler/kivrel=org.kivrel.KivrelAgent.desktop\n");

    // A list that cannot be read as a file is not replaced by one without its lines.
    fs::remove(home / "config/mimeapps.list");
    fs::create_directory(home / "config/mimeapps.list");
    EXPECT_FALSE(events.setDefaultHandlerForURLScheme("kivrel", "org.kivrel.KivrelAgent"));
    EXPECT_TRUE(fs::is_directory(home / "config/mimeapps.list"));
    fs::remove_all(home);
}

}  // namespace
}  // namespace kivrel
