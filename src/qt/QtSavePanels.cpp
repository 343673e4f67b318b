/*
 * Asks for a place to save in a modal file dialog set up from the request.
 */
#include "qt/QtSavePanels.h"

#include <QDir>
#include <QFileDialog>

namespace kivrel {

SavePanelResponse QtSavePanels::runModal(const SavePanelRequest& request) {
    QFileDialog dialog(nullptr, QString::fromStdString(request.title),
                       QString::fromStdString(request.directory));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString type = QString::fromStdString(request.requiredFileType);
    dialog.setNameFilter("*." + type);
    // Appended when the typed name has no suffix: with type "png", "shot" comes back as
    // "shot.png".
    dialog.setDefaultSuffix(type);
    dialog.selectFile(QString::fromStdString(request.proposedName));
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    SavePanelResponse response;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        response.path = dialog.selectedFiles().front().toStdString();
    // Filled in on cancel too, so the caller learns the folder last shown even when no path was
    // chosen.
    response.directory = dialog.directory().absolutePath().toStdString();
    return response;
}

}  // namespace kivrel
