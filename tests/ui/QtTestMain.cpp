// The main of the Qt tests that need no display and no session bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // None of these tests talks to a bus: the address points nowhere, so that neither
    // the user's bus is reached nor one started for them.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kivrel-test-bus", 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
