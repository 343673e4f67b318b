#include "qt/QtAlerts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kivrel {

namespace {

/// A message box laid out as the request asks, with its buttons in order.
struct AlertBox {
    QMessageBox* box;
    std::vector<QAbstractButton*> buttons;
    QCheckBox* suppress = nullptr;

    AlertBox(const AlertRequest& request, QWidget* parent) : box(new QMessageBox(parent)) {
        if (!parent) box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->setText(QString::fromStdString(request.message));
        box->setInformativeText(QString::fromStdString(request.information));
        QIcon icon(QString::fromStdString(request.iconPath));
        if (!icon.isNull()) box->setIconPixmap(icon.pixmap(64, 64));
        for (const std::string& title : request.buttons)
            buttons.push_back(
                box->addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
        if (buttons.empty()) buttons.push_back(box->addButton(QMessageBox::Ok));
        if (request.helpAnchor) {
            // A message box closes on any of its buttons; the help button must leave it up.
            QAbstractButton* help = box->addButton(QMessageBox::Help);
            QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
            if (request.showHelp)
                QObject::connect(help, &QAbstractButton::clicked, request.showHelp);
        }
        if (request.showsSuppression) {
            suppress = new QCheckBox(QObject::tr("Do not show this message again"));
            box->setCheckBox(suppress);
        }
    }

    AlertResponse response() const {
        AlertResponse r;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (box->clickedButton() == buttons[i])
                r.result = kAlertFirstButtonReturn + static_cast<int>(i);
        r.suppressionChecked = suppress && suppress->isChecked();
        return r;
    }
};

}  // namespace

AlertResponse QtAlerts::runModal(const AlertRequest& request) {
    AlertBox alert(request, nullptr);
    // An alert of a program in the background: once it is up, it asks the window manager
    // for the keyboard, so that it can be answered from there.
    QTimer::singleShot(0, alert.box, [box = alert.box] {
        box->raise();
        box->activateWindow();
    });
    alert.box->exec();
    const AlertResponse response = alert.response();
    delete alert.box;
    return response;
}

void QtAlerts::beginSheet(const AlertRequest& request,
                          std::function<void(const AlertResponse&)> ended) {
    auto alert = std::make_shared<AlertBox>(request, sheetWindow_.data());
    alert->box->setWindowModality(sheetWindow_ ? Qt::WindowModal : Qt::ApplicationModal);
    alert->box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(alert->box, &QMessageBox::finished, alert->box,
                     [alert, ended = std::move(ended)](int) {
                         if (ended) ended(alert->response());
                     });
    alert->box->open();
}

}  // namespace kivrel
