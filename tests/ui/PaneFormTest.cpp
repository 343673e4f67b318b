// The pane's Qt form offscreen, on the pane's logic beside the simulated agent: the tabs
// and their identifiers, names for screen readers, the switch by mouse and keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "agent/AgentSettings.h"
#include "agent/RepeatGate.h"
#include "base/Constants.h"
#include "sim/SimPaneSession.h"
#include "ui/PaneForm.h"

namespace kivrel {
namespace {

// Each test gets a fresh simulated session with a form built on its pane. The order in SetUp
// matters: the first launch and the finished tutorial are stored and synchronized first, so they
// are on record when the pane is created, and the form needs the pane to exist. If createPane
// fails, the fatal assertion ends SetUp and the test body does not run, so no test meets a null
// form.
struct PaneFormTest : ::testing::Test {
    void SetUp() override {
        p.preferences.setValue(TBXFirstLaunch, Value::date({800000000}), TBXKVAppID);
        p.preferences.setValue(TBXTutorialDone, Value::boolean(true), TBXKVAppID);
        p.preferences.synchronize(TBXKVAppID);
        ASSERT_TRUE(p.createPane());
        form = std::make_unique<PaneForm>(*p.pane, QString());
        p.showPane(*form);
    }
    // Looks through all descendants by object name, so controls on tabs that are not showing are
    // found too. The answer is null when the name is unknown or the widget is not a W.
    template <class W>
    W* control(const char* outlet) {
        return form->findChild<W*>(QString::fromLatin1(outlet));
    }

    // Declared before the form so that it is destroyed after it: the form was built on *p.pane.
    SimPaneSession p;
    std::unique_ptr<PaneForm> form;
};

TEST_F(PaneFormTest, TheRepeatIntervalShownIsTheOneTheAgentKeeps) {
    auto* rate = control<QSlider>("repeatRateSlider");
    ASSERT_NE(rate, nullptr);
    rate->setValue(50);  // a stored rate of 0.5
    EXPECT_EQ(control<QLabel>("repeatTextField")->text(), "every 0.12 s");
    // The agent with that rate: a held arrow moves again 0.12 s after the last move.
    p.preferences.synchronize(TBXKVAppID);
    AgentSettings settings;
    settings.autoRepeat = true;
    // The agent's number runs against the stored one: 1.1 - 0.5 = 0.6, so a higher slider gives a
    // smaller repeatRate and a shorter interval.
    settings.repeatRate = static_cast<float>(1.1 - p.stored(TBXRepeatRate)->asNumber().value_or(0));
    RepeatGate gate;
    // The first press, at 10.0, starts the interval. The repeat at 10.11 comes after 0.11 s and is
    // refused, and the refusal must not restart the count: 10.121 is 0.121 s after the press, but
    // only 0.011 s after the refused repeat.
    ASSERT_TRUE(gate.admit(false, true, 10.0, settings));
    EXPECT_FALSE(gate.admit(true, true, 10.11, settings));
    EXPECT_TRUE(gate.admit(true, true, 10.121, settings));
}

TEST_F(PaneFormTest, TabsAnswerToTheirIdentifiersAndTellThePane) {
    ASSERT_EQ(form->tabs()->count(), 4);
    const std::pair<const char*, int> tabs[] = {
        {"general", 0}, {"keys", 1}, {"appearance", 2}, {"help", 3}};
    for (const auto& [identifier, index] : tabs)
        EXPECT_EQ(form->tabWithIdentifier(identifier), std::optional<int>(index)) << identifier;
    // Identifiers are matched with their case, and an unknown one gives no index rather than the
    // first tab.
    EXPECT_EQ(form->tabWithIdentifier("Keys"), std::nullopt);

    // A tab request from the agent selects the tab and reads the form again.
    p.preferences.setValue(TBXLeftPref, Value::dictionary({{"keycode", Value::string("0")}}),
                           TBXKVAppID);
    p.preferences.synchronize(TBXKVAppID);
    // The checks follow without a turn of the event loop, so the simulated bus has to deliver
    // before post returns.
    SimDistributedNotifications(p.agent.bus, "KivrelAgent")
        .post({TBXPrefPaneToTab, std::string("keys"), {}});
    EXPECT_EQ(form->tabs()->currentIndex(), 1);
    // Slot 3 holds the left key. Its code is stored as the string "0" and read back as a number.
    EXPECT_EQ(p.pane->keyCodes()[3], 0);
    EXPECT_EQ(p.host.activations, 1);
}

TEST_F(PaneFormTest, EveryControlHasAnOutletAndAnAccessibleName) {
    const char* outlets[] = {
        "tabbedView",     "toggleStateButton", "creditsField", "autoUpdateButton", "tutorialButton",
        "feedbackButton", "visitButton",       "moveUpHotKey", "moveRightHotKey",  "moveDownHotKey",
        "moveLeftHotKey", "moveUnderHotKey",   "helpFileView"};
    for (const char* outlet : outlets) {
        QWidget* w = control<QWidget>(outlet);
        ASSERT_NE(w, nullptr) << outlet;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << outlet;
    }
    // Labels that show a value are read by their text; their description says what it is.
    for (const char* outlet : {"enabledState", "appNameField", "versionField", "modifiersField",
                               "delayTextField", "repeatTextField"}) {
        auto* label = control<QLabel>(outlet);
        ASSERT_NE(label, nullptr) << outlet;
        EXPECT_TRUE(label->accessibleName().isEmpty()) << outlet;
        EXPECT_FALSE(label->text().isEmpty()) << outlet;
        EXPECT_FALSE(label->accessibleDescription().isEmpty()) << outlet;
    }
    // This takes in buttons that are missing from the list of outlets. A visible text is enough
    // for a name; only a button with neither fails.
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().isEmpty())
            << b->objectName().toStdString();
    EXPECT_EQ(control<QLabel>("versionField")->text(), "Version  (1)");
}

TEST_F(PaneFormTest, TheUpdateControlsAnswerToTheirAccessKeys) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    // Access keys are shortcuts, and Qt gives those only to the active window; being exposed is
    // not enough.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // An access key clicks its button as a press would, a moment later.
    QTest::keyClick(form.get(), Qt::Key_A, Qt::AltModifier);  // check automatically
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.updater.automaticallyChecksForUpdates(); }));
    EXPECT_TRUE(control<QCheckBox>("autoUpdateButton")->isChecked());
    // A second reader on the same store shows that the choice was written there, not just kept by
    // the updater.
    MemoryPreferences stored(p.agent.store);
    stored.synchronize(TBXKVAppID);
    EXPECT_EQ(stored.copyValue("automaticUpdateChecks", TBXKVAppID), Value::boolean(true));
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);  // check now, once
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.updater.checks() > 0; }));
    // The wait ends as soon as the count leaves zero, so the exact number is checked apart from
    // it.
    EXPECT_EQ(p.updater.checks(), 1);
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
    form->initialKeyView()->setFocus();  // as the host does: the pane opens on its switch
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    p.advance(0);  // the agent starts in the background and says so
    EXPECT_TRUE(p.agent.agentRunning());
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(status->text(), "Kivrel Enabled");

    QTest::keyClick(button, Qt::Key_Space);
    // Unlike the start, the stop is given a little simulated time before its result is checked.
    p.advance(0.1);
    EXPECT_FALSE(p.agent.agentRunning());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(status->text(), "Kivrel Disabled");
    EXPECT_TRUE(status->styleSheet().contains("red"));
}

TEST_F(PaneFormTest, KeysTypedIntoTheFieldsAreAssignedAndReturnMovesOn) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // A field on a tab that is not showing cannot take the focus, so the tab with the keys comes
    // first.
    form->tabs()->setCurrentIndex(1);
    auto* under = control<QLineEdit>("moveUnderHotKey");
    auto* right = control<QLineEdit>("moveRightHotKey");
    ASSERT_TRUE(under && right);
    EXPECT_EQ(under->text(), "/");

    under->setFocus();
    QTest::keyClick(under, Qt::Key_F);
    EXPECT_EQ(under->text(), "F");
    // Created after F was typed, so its first read already includes that key. The modifiers change
    // later, which is why it is synchronized again before they are read.
    MemoryPreferences stored(p.agent.store);
    EXPECT_EQ(stored.copyValue(TBXUnderPref, TBXKVAppID),
              Value::dictionary({{"keycode", Value::string("3")}}));

    QTest::keyClick(under, Qt::Key_Space);  // the preview key's: refused in a sheet
    EXPECT_EQ(under->text(), "F");
    ASSERT_EQ(p.agent.alerts.sheetsUp(), 1u);
    EXPECT_EQ(p.agent.alerts.shown().back().message, "___ is already in use.");
    // The sheet is answered before the next field is tried, so the refusal is over by then.
    EXPECT_TRUE(p.agent.alerts.answerSheet());

    right->setFocus();
    // Keypad Enter is a key that can be assigned, while Return leaves the field. Handling the two
    // alike would move the focus here and assign nothing.
    QTest::keyClick(right, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(right->text(), "\u2305");
    QTest::keyClick(right, Qt::Key_Return);  // on to the next field
    EXPECT_TRUE(control<QLineEdit>("moveDownHotKey")->hasFocus());
    // Sent to whichever field Return moved to, so that Shift+Return has to lead back from there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(right->hasFocus());

    // The modifiers: Ctrl+Super.
    control<QCheckBox>("commandCheckBox")->click();
    // A click toggles: this one clears option, which was ticked at the start, as was control,
    // which is not clicked at all. What remains is control and command, the two bits of 0x1100.
    control<QCheckBox>("optionCheckBox")->click();
    stored.synchronize(TBXKVAppID);
    EXPECT_EQ(stored.copyValue(TBXModifierMask, TBXKVAppID), Value::integer(0x1100));
    EXPECT_EQ(control<QLabel>("modifiersField")->text(), "\u2303\u2318");
}

}  // namespace
}  // namespace kivrel
