// kivrel-defaults as users drive it: each row runs one command and checks its exit
// code and output, in order, on one settings folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "apps/defaults/DefaultsTool.h"

namespace kivrel {
namespace {

// A table of command lines is run through DefaultsTool, each row giving the arguments, the exit
// code and the expected output. The rows build on one another: a write leaves its value in the
// folder for later reads, so moving or removing a row can break those after it. A separate test
// starts from a settings file that cannot be parsed and follows what the tool prints and the store
// reports.
struct Step {
    std::vector<std::string> args;
    // In this session 0 means done, 1 that the domain or key is not there, and 2 that the
    // arguments were refused.
    int exit;
    std::string out;    // expected standard output; "*" means any
    std::string error;  // a piece the error output must contain; "" means none at all
};

// clang-format off
const Step kSession[] = {
    {{"domains"}, 0, "\n", ""},
    {{"read", "org.kivrel.Kivrel"}, 1, "", "does not exist"},
    {{"write", "org.kivrel.Kivrel", "moveUpHotKey", "-dict", "keycode", "12"}, 0, "", ""},
    {{"read", "org.kivrel.Kivrel", "moveUpHotKey"}, 0, "{\n    keycode = 12;\n}\n", ""},
    {{"write", "org.kivrel.Kivrel", "modifierKeyMask", "-int", "6144"}, 0, "", ""},
    {{"write", "org.kivrel.Kivrel", "AnimateOverlay", "-bool", "YES"}, 0, "", ""},
    {{"write", "org.kivrel.Kivrel", "initialDelay", "-float", "0.5"}, 0, "", ""},
    {{"write", "org.kivrel.Kivrel", "HorizontalSortOrder", "Center"}, 0, "", ""},
    {{"write", "org.kivrel.Kivrel", "overlayColor", "-data", "0A0b"}, 0, "", ""},
    {{"write", "org.kivrel.Kivrel", "firstLaunch", "-date", "2026-12-16T09:30:00+01:00"}, 0, "", ""},
    {{"read", "org.kivrel.Kivrel"}, 0,
     "{\n"
     "    AnimateOverlay = 1;\n"
     "    HorizontalSortOrder = Center;\n"
     "    firstLaunch = \"2026-12-16 08:30:00 +0000\";\n"
     "    initialDelay = 0.5;\n"
     "    modifierKeyMask = 6144;\n"
     "    moveUpHotKey =     {\n"
     "        keycode = 12;\n"
     "    };\n"
     "    overlayColor = <0a0b>;\n"
     "}\n",
     ""},
    {{"read", "org.kivrel.Kivrel", "nothing"}, 1, "", "has no key \"nothing\""},
    {{"delete", "org.kivrel.Kivrel", "nothing"}, 1, "", "has no key"},
    {{"delete", "org.kivrel.Kivrel", "overlayColor"}, 0, "", ""},
    {{"read", "org.kivrel.Kivrel", "overlayColor"}, 1, "", "has no key"},
    {{"write", "org.kivrel.Other", "x", "y"}, 0, "", ""},
    {{"domains"}, 0, "org.kivrel.Kivrel, org.kivrel.Other\n", ""},
    {{"delete", "org.kivrel.Other"}, 0, "", ""},
    {{"domains"}, 0, "org.kivrel.Kivrel\n", ""},
    // Bad arguments: a message that names the problem and a non-zero exit.
    {{}, 2, "", "a command is missing"},
    {{"frobnicate"}, 2, "", "unknown command \"frobnicate\""},
    {{"write", "org.kivrel.Kivrel", "k"}, 2, "", "write expects DOMAIN KEY VALUE"},
    {{"write", "org.kivrel.Kivrel", "k", "-int", "12x"}, 2, "", "-int expects a whole number"},
    {{"write", "org.kivrel.Kivrel", "k", "-bool", "maybe"}, 2, "", "-bool expects"},
    {{"write", "org.kivrel.Kivrel", "k", "-data", "abc"}, 2, "", "-data expects"},
    {{"write", "org.kivrel.Kivrel", "k", "-date", "yesterday"}, 2, "", "-date expects"},
    // Values the settings file cannot keep exactly are refused, not changed.
    {{"write", "org.kivrel.Kivrel", "k", "-date", "1800-01-01T00:00:00Z"}, 2, "", "keeps dates from 1932-12-13"},
    {{"write", "org.kivrel.Kivrel", "k", "-date", "9999-12-31T00:00:00Z"}, 2, "", "keeps dates from 1932-12-13"},
    {{"write", "org.kivrel.Kivrel", "k", "-string", "bell\a"}, 2, "", "cannot keep control characters"},
    {{"write", "org.kivrel.Kivrel", "k", "-dict", "a\x01", "b"}, 2, "", "cannot keep control characters"},
    {{"write", "org.kivrel.Kivrel", "k", "-string", "tab\tand\nline"}, 0, "", ""},
    {{"write", "org.kivrel.Kivrel", "k", "-dict", "keycode"}, 2, "", "-dict expects KEY VALUE pairs"},
    {{"write", "org.kivrel.Kivrel", "k", "-color", "red"}, 2, "", "unknown value type -color"},
    {{"read", "../../etc/passwd"}, 2, "", "is not a domain name"},
    {{"--help"}, 0, "*", ""},
};
// clang-format on

TEST(DefaultsTool, SessionOfCommands) {
    // Made once, outside the loop, because the rows share its contents.
    test::TempFolder temp;
    for (const Step& step : kSession) {
        std::string joined;
        for (const auto& a : step.args) joined += a + " ";
        // Names the command in each failure message, since all rows fail at the same source lines.
        SCOPED_TRACE(joined);
        // Each row gets a new store on the same folder, as separate runs of the tool would. The
        // "keycode = 12" read in the fourth row must therefore have come through the folder, not
        // from the memory of the store that wrote it.
        FilePreferences store(temp / "kivrel", [](const std::string&) {});
        std::ostringstream out, err;
        DefaultsTool tool(store, out, err);
        EXPECT_EQ(tool.run(step.args), step.exit);
        if (step.out != "*") {
            // The text is compared whole, so its form counts as well: 09:30 at +01:00 is read back
            // as 08:30 +0000, the bytes 0A0b appear in lower case, and keys that begin with a
            // capital come before the others.
            EXPECT_EQ(out.str(), step.out);
        }
        // An empty piece is a strict demand for silence, because searching for "" would succeed in
        // any output.
        if (step.error.empty()) {
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_NE(err.str().find(step.error), std::string::npos) << err.str();
        }
    }
}

// A settings file that does not parse reads as an empty domain and is reported once, instead of
// ending the command with an error.
TEST(DefaultsTool, ReportsAndKeepsAnUnreadableDomain) {
    test::TempFolder temp;
    // The folder is made by hand because the damaged file has to be there before the store first
    // looks.
    std::filesystem::create_directories(temp / "kivrel");
    std::ofstream(temp / "kivrel/org.kivrel.Kivrel.plist") << "not a property list";
    std::vector<std::string> reports;
    FilePreferences store(temp / "kivrel", [&](const std::string& m) { reports.push_back(m); });
    std::ostringstream out, err;
    DefaultsTool tool(store, out, err);
    // The exit code is 0, unlike the 1 for a domain that does not exist: the domain counts as
    // present but without keys.
    EXPECT_EQ(tool.run({"read", "org.kivrel.Kivrel"}), 0);
    EXPECT_EQ(out.str(), "{\n}\n");
    ASSERT_EQ(reports.size(), 1u);
    // The report has to carry the ".unreadable-" name, so that the user can learn of it.
    EXPECT_NE(reports[0].find(".unreadable-"), std::string::npos);
}

}  // namespace
}  // namespace kivrel
