// Notices between the agent and the pane over a real, private D-Bus session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>
#include <sstream>

#include "../common/Process.h"
#include "base/Constants.h"
#include "qt/DBusNotifications.h"

namespace kivrel {
namespace {

// Two clients of one private bus run in this process. The pane's observers are registered before
// anything is posted, and their callbacks only run once the event loop turns, so all four posts go
// out first. The terminate notice goes last and ends the wait; the recorded notices are then
// checked.
TEST(DBusNotifications, NoticesCrossTheBusWithTheirObjectAndUserInformation) {
    DBusNotifications agent, pane;
    ASSERT_TRUE(agent.connected());
    std::vector<DistributedNotification> heard, heardFromAgent;
    bool last = false;
    pane.addObserver(TBXKVAgentShouldTerminate, std::nullopt,
                     [&](const DistributedNotification&) { last = true; });
    pane.addObserver(TBXKVAgentLaunched, std::nullopt,
                     [&](const DistributedNotification& n) { heard.push_back(n); });
    pane.addObserver(TBXKVPrefsChanged, std::string(TBXKVAgentID),
                     [&](const DistributedNotification& n) { heardFromAgent.push_back(n); });

    agent.post(
        {TBXKVAgentLaunched, std::string(TBXKVAgentID), {{TBXKVAgentVersion, Value::integer(7)}}});
    pane.post({TBXKVPrefsChanged, std::string(TBXKVAppID), {}});  // not the agent's: not heard
    agent.post({TBXKVPrefsChanged, std::string(TBXKVAgentID), {}});
    agent.post({TBXKVAgentShouldTerminate, std::nullopt, {}});

    // The wait is bounded: if the last notice is lost, the loop gives up after five seconds and
    // the next assertion fails instead of the test hanging.
    QElapsedTimer timer;
    timer.start();
    // Notices arrive in the order they were sent: the last one means all are in.
    while (!last && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    ASSERT_TRUE(last);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, std::optional<std::string>(TBXKVAgentID));
    EXPECT_EQ(heard[0].userInfo.at(TBXKVAgentVersion), Value::integer(7));
    // Two preference notices were posted and one counts: 2 would mean the object filter let the
    // pane's own through, 0 that the agent's was lost.
    ASSERT_EQ(heardFromAgent.size(), 1u);
}

}  // namespace
}  // namespace kivrel

int main(int argc, char** argv) {
    // A bus of our own, so that nothing reaches the user's session.
    char folder[] = "/tmp/kivrel-bus-XXXXXX";
    ::mkdtemp(folder);
    // mkdtemp has filled in the X's of `folder` in place, so the path can only be built after it.
    std::string addressFile = std::string(folder) + "/address";
    kivrel::test::Process bus({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                              addressFile);
    std::string address;
    // The newline tells a complete address from a partly written one; 250 rounds of 20 ms allow
    // about five seconds.
    for (int i = 0; i < 250 && address.find('\n') == std::string::npos; ++i) {
        ::usleep(20000);
        std::ifstream in(addressFile);
        std::stringstream text;
        text << in.rdbuf();
        address = text.str();
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.substr(0, address.find('\n')).c_str(), 1);
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is held back because the bus has to stop and its address file go before rmdir,
    // which removes only an empty folder.
    int result = RUN_ALL_TESTS();
    bus.stop();
    std::remove(addressFile.c_str());
    ::rmdir(folder);
    return result;
}
