// The agent's alerts as Qt message boxes, run offscreen: the help button helps and
// leaves the alert up; the buttons answer 1000, 1001.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>
#include <optional>

#include "qt/QtAlerts.h"

namespace kivrel {
namespace {

/// Clicks the button of the modal alert that has this text, once the alert is up.
void clickWhenShown(const QString& text, int afterMs = 0) {
    QTimer::singleShot(afterMs, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box) << "no alert is up";
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == text) return button->click();
        ADD_FAILURE() << "the alert has no button " << text.toStdString();
    });
}

TEST(QtAlerts, TheProductsIconShowsFromItsScalablePicture) {
    AlertRequest request;
    request.message = "m";
    request.iconPath = KIVREL_ICON;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shown = !box->iconPixmap().isNull();
        box->buttons().front()->click();
    });
    QtAlerts alerts;
    alerts.runModal(request);
    EXPECT_TRUE(shown) << "no picture from " << KIVREL_ICON << " (is Qt's SVG plug-in there?)";
}

TEST(QtAlerts, TheHelpButtonLeavesTheAlertUp) {
    int helped = 0;
    AlertRequest request;
    request.message = "m";
    request.helpAnchor = "access";
    request.showHelp = [&] { ++helped; };
    request.buttons = {"OK", "Preferences"};
    clickWhenShown("Help", 10);
    clickWhenShown("Preferences", 50);  // still there to be answered
    QtAlerts alerts;
    EXPECT_EQ(alerts.runModal(request).result, 1001);
    EXPECT_EQ(helped, 1);
}

TEST(QtAlerts, ASheetBelongsToItsWindowAndAnswersLater) {
    QWidget window;
    window.show();
    QtAlerts alerts;
    alerts.setSheetWindow(&window);
    AlertRequest request;
    request.message = "Key taken";
    request.showsSuppression = true;
    std::optional<AlertResponse> answer;
    alerts.beginSheet(request, [&](const AlertResponse& r) { answer = r; });
    EXPECT_FALSE(answer);  // the caller went on
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_NE(box->checkBox(), nullptr);
    box->checkBox()->setChecked(true);
    box->buttons().at(0)->click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, kAlertFirstButtonReturn);
    EXPECT_TRUE(answer->suppressionChecked);
}

}  // namespace
}  // namespace kivrel
