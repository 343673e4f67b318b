// The pane's Qt form offscreen, on the pane's logic beside the simulated agent: the tabs
// and their identifiers, names for screen readers, the switch by mouse and keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "base/Constants.h"
#include "sim/SimPaneSession.h"
#include "ui/PaneForm.h"

namespace kivrel {
namespace {

struct PaneFormTest : ::testing::Test {
    void SetUp() override {
        p.preferences.setValue(TBXFirstLaunch, Value::date({800000000}), TBXKVAppID);
        p.preferences.setValue(TBXTutorialDone, Value::boolean(true), TBXKVAppID);
        p.preferences.synchronize(TBXKVAppID);
        ASSERT_TRUE(p.createPane());
        form = std::make_unique<PaneForm>(*p.pane, QString());
        p.showPane(*form);
    }
    template <class W>
    W* control(const char* outlet) {
        return form->findChild<W*>(QString::fromLatin1(outlet));
    }

    SimPaneSession p;
    std::unique_ptr<PaneForm> form;
};

TEST_F(PaneFormTest, TabsAnswerToTheirIdentifiersAndTellThePane) {
    ASSERT_EQ(form->tabs()->count(), 4);
    const std::pair<const char*, int> tabs[] = {
        {"general", 0}, {"keys", 1}, {"appearance", 2}, {"help", 3}};
    for (const auto& [identifier, index] : tabs)
        EXPECT_EQ(form->tabWithIdentifier(identifier), std::optional<int>(index)) << identifier;
    EXPECT_EQ(form->tabWithIdentifier("Keys"), std::nullopt);

    // A tab request from the agent selects the tab and reads the form again.
    p.preferences.setValue(TBXLeftPref, Value::dictionary({{"keycode", Value::string("0")}}),
                           TBXKVAppID);
    p.preferences.synchronize(TBXKVAppID);
    SimDistributedNotifications(p.agent.bus, "KivrelAgent")
        .post({TBXPrefPaneToTab, std::string("keys"), {}});
    EXPECT_EQ(form->tabs()->currentIndex(), 1);
    EXPECT_EQ(p.pane->keyCodes()[3], 0);
    EXPECT_EQ(p.host.activations, 1);
}

TEST_F(PaneFormTest, EveryControlHasAnOutletAndAnAccessibleName) {
    const char* outlets[] = {
        "tabbedView",     "toggleStateButton", "enabledState",     "appNameField",
        "versionField",   "creditsField",      "autoUpdateButton", "tutorialButton",
        "feedbackButton", "visitButton",       "moveUpHotKey",     "moveRightHotKey",
        "moveDownHotKey", "moveLeftHotKey",    "moveUnderHotKey",  "helpFileView"};
    for (const char* outlet : outlets) {
        QWidget* w = control<QWidget>(outlet);
        ASSERT_NE(w, nullptr) << outlet;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << outlet;
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().isEmpty())
            << b->objectName().toStdString();
    EXPECT_EQ(control<QLabel>("versionField")->text(), "Version  (1)");
}

TEST_F(PaneFormTest, TheSwitchWorksFromTheKeyboardAndShowsTheAgentsState) {
    auto* status = control<QLabel>("enabledState");
    auto* button = control<QAbstractButton>("toggleStateButton");
    EXPECT_EQ(status->text(), "Kivrel Disabled");
    EXPECT_FALSE(button->isChecked());

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->setFocus();
    ASSERT_TRUE(button->hasFocus());  // the pane opens on its switch
    QTest::keyClick(button, Qt::Key_Space);
    p.advance(0);  // the agent starts in the background and says so
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(status->text(), "Kivrel Enabled");

    QTest::keyClick(button, Qt::Key_Space);
    p.advance(0.1);
    EXPECT_FALSE(p.agent.agentRunning());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(status->text(), "Kivrel Disabled");
    EXPECT_TRUE(status->styleSheet().contains("red"));
}

}  // namespace
}  // namespace kivrel
