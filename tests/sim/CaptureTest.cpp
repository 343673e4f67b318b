// The debugging capture: a picture of the screen and a dump of the window list.
#include "SessionFixture.h"

namespace kivrel {
namespace {

using namespace test;

// Checks what the capture key does during a selection while debugging is on: two save panels in a
// row, one for a picture and one for a text dump, and then the end of the selection. SetUp leaves
// a selection up, so a test queues panel answers if it needs them, taps the key and reads the
// recorded panels, files and beeps. The failure test builds a separate session for each case, so
// that one case's missing screen or unwritable file does not carry into the next.
class CaptureTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Too small to be selected (under 40 by 40), and a window with no title at all.
        s.addWindow(41, 504, "Clock", "tiny", {1300, 800, 30, 30});
        WindowInfo untitled;
        untitled.number = 42;
        untitled.ownerPID = 505;
        untitled.ownerName = "Viewer";
        untitled.bounds = {200, 100, 300, 200};
        s.desktop.addApplication(505, "Viewer");
        // At the back, so that 11 stays frontmost and the right arrow below starts from it.
        s.desktop.addWindowAtBack(untitled);
        // Must be on before the key is tapped: without it the capture key just leaves the
        // selection up.
        s.setSetting(TBXShouldDebug, Value::boolean(true));
        activate();
        tap(vk::RightArrow);  // 21 "notes.txt" is selected
    }
    // A file that was never written reads as empty text, so the searches below fail as
    // expectations.
    std::string dump() { return s.files.text("/home/user/Kivrel_window_data.txt").value_or(""); }
    /// The dictionary of the dump that mentions this window number.
    std::string entryOf(std::uint32_t number) {
        const std::string text = dump();
        // The semicolon closes the number, so a search for 4 cannot stop at 41.
        const auto at = text.find("windowID = " + std::to_string(number) + ";");
        if (at == std::string::npos) return {};
        // Relies on windowID standing before windowRect in an entry: the rectangle's value has
        // braces of its own, and the search back would stop at one of them.
        const auto begin = text.rfind('{', at);
        return text.substr(begin, text.find("\n    }", at) - begin);
    }
};

TEST_F(CaptureTest, SavesThePictureAndTheDumpThenEndsTheSelectionOnTheSelectedWindow) {
    tap(vk::S);
    ASSERT_EQ(s.savePanels.shown().size(), 2u);
    const SavePanelRequest& first = s.savePanels.shown()[0];
    EXPECT_EQ(first.title, "Save Kivrel Debugging Screenshot");
    EXPECT_EQ(first.requiredFileType, "png");
    EXPECT_EQ(first.directory, "/home/user");
    EXPECT_EQ(first.proposedName, "Kivrel_screenshot.png");
    const SavePanelRequest& second = s.savePanels.shown()[1];
    EXPECT_EQ(second.title, "Save Kivrel Debugging Window Information");
    EXPECT_EQ(second.requiredFileType, "txt");
    EXPECT_EQ(second.proposedName, "Kivrel_window_data.txt");

    EXPECT_EQ(s.files.files().at("/home/user/Kivrel_screenshot.png"),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
    EXPECT_NE(entryOf(41).find("windowIsIgnored = Yes;"), std::string::npos) << dump();
    EXPECT_NE(entryOf(21).find("windowIsIgnored = No;"), std::string::npos) << dump();
    EXPECT_NE(entryOf(21).find("windowName = notes.txt;"), std::string::npos) << dump();
    EXPECT_NE(entryOf(21).find("appName = Editor;"), std::string::npos) << dump();
    // Bottom-left space: y = 900 - 300 - 300 for the frame (400, 300, 500, 300) from the top.
    EXPECT_NE(entryOf(21).find("windowRect = \"{{400, 300}, {500, 300}}\";"), std::string::npos)
        << dump();
    // The window was added without a title, and the dump writes a single space for it.
    EXPECT_NE(entryOf(42).find("windowName = \" \";"), std::string::npos) << dump();
    EXPECT_EQ(s.sound.beeps(), 0);

    // The modifiers are still held here, so it is the capture itself that ended the selection.
    EXPECT_FALSE(controller().currentlyActive());
    EXPECT_EQ(front(), 21u);
}

TEST_F(CaptureTest, TheSecondPanelStartsWhereTheFirstEndedEvenWhenCancelled) {
    // Answers are used in the order they are queued. The first has no path, which is a cancel, but
    // still tells in which folder the panel ended.
    s.savePanels.answerNext({std::nullopt, "/home/user/Pictures"});
    s.savePanels.answerNext({"/tmp/windows.txt", "/tmp"});
    tap(vk::S);
    ASSERT_EQ(s.savePanels.shown().size(), 2u);
    EXPECT_EQ(s.savePanels.shown()[1].directory, "/home/user/Pictures");
    EXPECT_EQ(s.files.files().count("/home/user/Kivrel_screenshot.png"), 0u);
    EXPECT_TRUE(s.files.text("/tmp/windows.txt").has_value());
}

TEST_F(CaptureTest, FailuresBeepAndTheOtherFileIsStillOffered) {
    struct Case {
        const char* name;
        bool screenAvailable;
        bool pictureWritable;
        bool dumpWritable;
        int beeps;
    };
    // Each failure costs one beep and neither stops the other file: with both paths unwritable
    // there are two beeps, and still two panels.
    const Case cases[] = {
        {"no picture of the screen", false, true, true, 1},
        {"the picture cannot be written", true, false, true, 1},
        {"the dump cannot be written", true, true, false, 1},
        {"neither can be written", true, false, false, 2},
    };
    for (const Case& c : cases) {
        SimulatedSession session;
        session.addWindow(11, 501, "Terminal", "shell", {100, 400, 500, 300});
        session.startAgent();
        session.setSetting(TBXShouldDebug, Value::boolean(true));
        if (!c.screenAvailable) session.files.setScreen(std::nullopt);
        if (!c.pictureWritable) session.files.setUnwritable("/home/user/Kivrel_screenshot.png");
        if (!c.dumpWritable) session.files.setUnwritable("/home/user/Kivrel_window_data.txt");
        session.holdModifiers(kControl | kOption);
        session.press(vk::S);
        EXPECT_EQ(session.savePanels.shown().size(), 2u) << c.name;
        EXPECT_EQ(session.sound.beeps(), c.beeps) << c.name;
        EXPECT_EQ(session.desktop.frontWindow(), 11u) << c.name;
    }
}

}  // namespace
}  // namespace kivrel
