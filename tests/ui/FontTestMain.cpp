// The main of the tests of the fonts the agent draws with: the agent's selection of
// faces is fontconfig's configuration before Qt starts, as in the agent.
#include "FontTestMain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

namespace kivrel::test {

FontSelection::Result agentFonts;

}  // namespace kivrel::test

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kivrel-test-bus", 1);
    kivrel::test::agentFonts = kivrel::FontSelection::apply();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
