// The agent's session on X11, without the agent: its services read the desktop the test
// made, and the end of the X server ends the session.
#include "DesktopFixture.h"
#include "x11/X11Session.h"

namespace kivrel::test {
namespace {

using X11SessionTest = DesktopFixture;
using State = DesktopSession::State;

TEST_P(X11SessionTest, ItsServicesReadTheDesktopAndTheServersEndEndsIt) {
    ASSERT_NO_FATAL_FAILURE(addProgram(
        "probe", {"xterm", "-T", "probe", "-geometry", "40x10+200+150", "-e", "sleep", "600"}));
    std::string error;
    std::unique_ptr<X11Session> session = X11Session::open(error);
    ASSERT_TRUE(session) << error;
    EXPECT_EQ(session->overlayPlacement(), DesktopSession::OverlayPlacement::kOverSelectedWindow);
    EXPECT_EQ(session->eventDescriptors(), std::vector<int>{session->connection().fd()});
    // The window the test made, at the place it asked for (its frame may start a border
    // or a title bar further up and left).
    const auto list = session->services().windowList->copyWindowInfo(21, 0);
    ASSERT_TRUE(list);
    const auto probe = std::find_if(list->begin(), list->end(),
                                    [](const WindowInfo& w) { return w.title == "probe"; });
    ASSERT_NE(probe, list->end()) << describeWindows();
    EXPECT_LE(probe->bounds.x, 200);
    EXPECT_GT(probe->bounds.x, 150);
    EXPECT_LE(probe->bounds.y, 150);
    EXPECT_GT(probe->bounds.y, 100);
    EXPECT_EQ(session->dispatch(), State::kRunning);
    EXPECT_EQ(session->beforeSleep(), State::kRunning);

    clients_.clear();
    xvfb_.stop();
    // The server's end shows as the connection breaking at the next read.
    EXPECT_TRUE(waitWatching([&] { return session->dispatch() == State::kEnded; },
                             session->connection().fd(), [] {}, 10));
    EXPECT_EQ(session->beforeSleep(), State::kEnded);
}

INSTANTIATE_TEST_SUITE_P(Openbox, X11SessionTest, ::testing::Values(kWindowManagers[0]),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
