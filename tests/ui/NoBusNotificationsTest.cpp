// Without a session bus a process still hears its own notices: the agent's first-start
// tutorial and the settings a kivrel: address changed travel as notices to itself.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "base/Constants.h"
#include "qt/DBusNotifications.h"

namespace kivrel {
namespace {

TEST(DBusNotifications, WithoutABusAProcessHearsItsOwnNotices) {
    DBusNotifications notices;
    ASSERT_FALSE(notices.connected());
    std::vector<DistributedNotification> heard;
    notices.addObserver(TBXKVPrefsChanged, std::nullopt,
                        [&](const DistributedNotification& n) { heard.push_back(n); });
    notices.post({TBXKVPrefsChanged, std::string(TBXKVAgentID), {}});
    notices.post({TBXKVAgentLaunched, std::nullopt, {}});  // nobody listens to this one
    EXPECT_TRUE(heard.empty()) << "heard at once, not on the next turn of the event loop";
    QElapsedTimer timer;
    timer.start();
    while (heard.empty() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, std::optional<std::string>(TBXKVAgentID));
}

}  // namespace
}  // namespace kivrel
