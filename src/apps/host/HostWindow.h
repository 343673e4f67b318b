#pragma once

#include <QLibrary>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "platform/PreferencesHost.h"
#include "ui/PreferencePanePlugin.h"

class QColorDialog;

namespace kivrel {

/// The settings host's one window: shows a preference pane loaded from its bundle, runs
/// the pane's life cycle and asks the pane before it is left. It is also the host the
/// pane sees: its frame, its activation, its end, the shared colour panel.
class HostWindow : public QMainWindow, public PreferencesHost {
public:
    HostWindow();
    ~HostWindow() override;

    /// Loads and shows the pane of that bundle, or brings it forward when it is the one
    /// shown; false (with the reason) when it cannot be loaded or the shown pane may
    /// not be left.
    bool openPane(const QString& bundlePath, QString* error = nullptr);
    /// Asks the pane whether it may be left and lets it go; false when it says no.
    bool closePane();

    Rect windowFrame() override;
    void activateIgnoringOtherApps() override;
    void terminate() override;
    float colorPanelHeight() override;
    void setColorPanelOrigin(const Point& origin) override;
    std::optional<Color> chooseColor(const Color& current) override;

    QColorDialog* colorPanel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString bundle_;
    std::unique_ptr<QLibrary> library_;
    std::unique_ptr<PreferencePanePlugin> pane_;
    QPointer<QColorDialog> colorPanel_;
};

}  // namespace kivrel
