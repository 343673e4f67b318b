#include "qt/QtAlerts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace kivrel {

AlertResponse QtAlerts::runModal(const AlertRequest& request) {
    QMessageBox box;
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setText(QString::fromStdString(request.message));
    box.setInformativeText(QString::fromStdString(request.information));
    QIcon icon(QString::fromStdString(request.iconPath));
    if (!icon.isNull()) box.setIconPixmap(icon.pixmap(64, 64));
    std::vector<QAbstractButton*> buttons;
    for (const std::string& title : request.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title), QMessageBox::AcceptRole));
    if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
    if (request.helpAnchor) {
        // A message box closes on any of its buttons; the help button must leave it up.
        QAbstractButton* help = box.addButton(QMessageBox::Help);
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
        if (request.showHelp) QObject::connect(help, &QAbstractButton::clicked, request.showHelp);
    }
    QCheckBox* suppress = nullptr;
    if (request.showsSuppression) {
        suppress = new QCheckBox(QObject::tr("Do not show this message again"));
        box.setCheckBox(suppress);
    }
    box.exec();
    AlertResponse response;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            response.result = kAlertFirstButtonReturn + static_cast<int>(i);
    response.suppressionChecked = suppress && suppress->isChecked();
    return response;
}

}  // namespace kivrel
