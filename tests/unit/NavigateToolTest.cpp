// kivrel-navigate end to end: desktop files in, selected windows out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "apps/navigate/DesktopDocument.h"
#include "apps/navigate/NavigateTool.h"

namespace kivrel {
namespace {

// Runs NavigateTool inside the test process, with string streams in place of the standard ones,
// and checks its exit code and both outputs. A good run exits with 0 and prints one window number
// per move; bad arguments or a bad desktop file exit with 2 and put a single line on the error
// stream. The good cases read this example file, while the faulty desktop files are written to a
// temporary folder first. The last test calls DesktopDocument::nestingOf directly, the measure
// behind the depth limit.
const std::string kExample = std::string(KIVREL_TEST_DATA) + "/worked-example.json";

struct ToolRun {
    int exit;
    std::string out, err;
};

// The arguments leave out the program name. Each call builds its own tool and streams, so no
// selection or output carries over from one run to the next.
ToolRun navigate(std::vector<std::string> args) {
    std::ostringstream out, err;
    NavigateTool tool(out, err);
    int exit = tool.run(args);
    return {exit, out.str(), err.str()};
}

// Each printed number is the selection after a move, and the next move starts there. Without
// --from the search starts at window 1: right gives 2, then 3, then wraps to 1. A run without
// moves succeeds and prints nothing.
TEST(NavigateTool, ReproducesTheWorkedExample) {
    // clang-format off
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{kExample, "right", "right", "right"}, "2\n3\n1\n"},
        {{kExample, "right", "right", "left", "left"}, "2\n3\n2\n1\n"},
        {{kExample, "up"}, "3\n"},
        {{kExample, "--from", "3", "right"}, "1\n"},
        {{kExample, "under", "under"}, "2\n1\n"},
        {{kExample}, ""},
    };
    // clang-format on
    for (const auto& [args, expected] : cases) {
        ToolRun r = navigate(args);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
}

TEST(NavigateTool, ExplainsAndDumpsTheSnapshot) {
    ToolRun explained = navigate({kExample, "--explain", "right"});
    EXPECT_EQ(explained.exit, 0);
    // With the frames of kExample in NavigationTest.cpp, A ends at x = 600 and B at 900, so the
    // distance is 900 - 600 = 300, while wrapDistance is B's right edge itself.
    EXPECT_NE(explained.out.find("2 \"B\": inStack yes, distance 300, wrapDistance 900"),
              std::string::npos)
        << explained.out;
    EXPECT_NE(explained.out.find("winner 2: the nearest window of the pile"), std::string::npos);

    ToolRun snapshot = navigate({kExample, "--snapshot"});
    EXPECT_EQ(snapshot.exit, 0);
    EXPECT_NE(snapshot.out.find("windowID = 3;"), std::string::npos);
    EXPECT_NE(snapshot.out.find("y = 100;"), std::string::npos);  // D converted to bottom-left
    EXPECT_NE(snapshot.out.find("windowOrder = 2;"), std::string::npos);
}

TEST(NavigateTool, BadInputNamesTheProblem) {
    test::TempFolder temp;
    auto file = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the tool opens the file.
        std::ofstream(temp / name) << text;
        return temp / name;
    };
    // clang-format off
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "a desktop file is missing"},
        {{temp / "missing.json", "up"}, "cannot read"},
        {{file("broken.json", "{"), "up"}, "not valid JSON"},
        {{file("deep.json", R"({"settings":{"a":)" + std::string(5000, '[') + std::string(5000, ']') +
                                R"(},"windows":[]})"),
          "up"},
         "nested deeper than 64 levels"},
        {{file("nowin.json", "{}"), "up"}, "has no \"windows\""},
        {{file("bounds.json", R"({"windows":[{"number":1,"bounds":[0,0,"x",1]}]})"), "up"},
         "windows[0].bounds: expected an array of four numbers"},
        {{file("number.json", R"({"windows":[{"number":-4,"bounds":[0,0,1,1]}]})"), "up"},
         "windows[0].number: expected a whole number"},
        {{file("title.json", R"({"windows":[{"number":4,"title":7,"bounds":[0,0,1,1]}]})"), "up"},
         "windows[0].title: expected a string"},
        {{file("twice.json",
               R"({"windows":[{"number":4,"bounds":[0,0,1,1]},{"number":4,"bounds":[0,0,1,1]}]})"),
          "up"},
         "appears twice"},
        {{file("screens.json", R"({"screens":[], "windows":[]})"), "up"}, "screens: expected"},
        {{kExample, "sideways"}, "unknown move \"sideways\""},
        {{kExample, "--from", "9", "up"}, "window 9 is not among the selectable windows"},
        {{kExample, "--from", "x"}, "--from needs a window number"},
        {{file("empty.json", R"({"windows":[]})"), "up"}, "no selectable window"},
    };
    // clang-format on
    for (const auto& [args, message] : cases) {
        // The files were written while the table was being built; missing.json never was, which
        // makes it the unreadable case.
        ToolRun r = navigate(args);
        EXPECT_EQ(r.exit, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        // The first line break must be the last character. An empty error text would pass this
        // check, as both sides would be npos, but the search for the message above fails on it.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

// Counts the deepest level of open brackets and braces in the raw text. In the second case the
// levels open as { [ [ { [, which makes 5; a text without brackets gives 0.
TEST(DesktopDocument, NestingIsMeasuredOnTheTextWithStringsAside) {
    const std::pair<const char*, int> cases[] = {
        {"{}", 1},
        {R"({"a": [1, [2, {"b": []}]]})", 5},
        {R"(["[[[", "{{"])", 1},       // brackets in strings do not count
        {R"([""[[", "\", [[]]])", 3},  // nor after escaped quotes; an escaped backslash ends
        {"", 0},
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(DesktopDocument::nestingOf(text), depth) << text;
}

}  // namespace
}  // namespace kivrel
