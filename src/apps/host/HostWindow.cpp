/*
 * Holds at most one preference pane at a time and drives it through a set order of calls, from
 * initWithBundle to didSelect on opening and from shouldUnselect to didUnselect on leaving.
 * Switching panes, closing the window and terminating go through closePane, so a pane that refuses
 * to be left stops them. The pane gets the window itself as its host, and rectangles and points
 * passed between them are flipped between Qt's top-left origin and the pane's bottom-left one.
 */
#include "HostWindow.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "base/ValueConversions.h"
#include "linux/LinuxBundles.h"

namespace kivrel {

HostWindow::HostWindow() {
    setWindowTitle(QStringLiteral("System Preferences"));
}

HostWindow::~HostWindow() {
    // The pane's logic goes before its view (the window's central widget) and its code.
    pane_.reset();
    // Left to the QMainWindow base, the view would be deleted after the members, library_ among
    // them.
    delete takeCentralWidget();
}

bool HostWindow::openPane(const QString& bundlePath, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The paths are compared as text, so another spelling of the same bundle counts as another
    // pane.
    if (pane_ && bundlePath == bundle_) {
        activateIgnoringOtherApps();
        return true;
    }
    // The old pane goes before the new one is loaded; if loading then fails, the window stays
    // without a pane.
    if (pane_ && !closePane()) return fail(QStringLiteral("the pane shown may not be left now"));

    LinuxBundles bundles;
    const Value::Dictionary info = bundles.infoDictionary(bundlePath.toStdString());
    const std::string program = ValueConversions::stringFor(info, "CFBundleExecutable");
    const std::string name = ValueConversions::stringFor(info, "CFBundleName");
    if (program.empty())
        return fail(bundlePath + QStringLiteral(" is no preference pane (no Contents/Info.plist "
                                                "naming its program)"));
    auto library = std::make_unique<QLibrary>(bundlePath + "/Contents/MacOS/" +
                                              QString::fromStdString(program));
    auto factory = reinterpret_cast<PreferencePanePlugin::Factory>(
        library->resolve(PreferencePanePlugin::kPaneFactory));
    if (!factory) return fail(library->errorString());
    std::unique_ptr<PreferencePanePlugin> pane(factory());
    if (!pane || !pane->initWithBundle(bundlePath.toStdString(), *this))
        return fail(bundlePath + QStringLiteral(": the pane could not start"));

    // Members change only once the pane has started. Replacing the old QLibrary object does not
    // unload its code, since its destructor does not call unload.
    library_ = std::move(library);
    pane_ = std::move(pane);
    bundle_ = bundlePath;
    setCentralWidget(pane_->loadMainView());
    pane_->mainViewDidLoad();
    setWindowTitle(QString::fromStdString(name.empty() ? program : name));
    pane_->willSelect();
    show();
    activateIgnoringOtherApps();
    QWidget* first = pane_->initialKeyView();
    (first ? first : centralWidget())->setFocus(Qt::ActiveWindowFocusReason);
    pane_->didSelect();
    return true;
}

bool HostWindow::closePane() {
    if (!pane_) return true;
    // Any answer other than kUnselectCancel lets the pane go.
    if (pane_->shouldUnselect() == PreferencePanePlugin::kUnselectCancel) return false;
    pane_->didUnselect();
    pane_.reset();
    delete takeCentralWidget();
    // The code stays loaded: Qt may still hold pieces of it (metatypes, queued calls).
    bundle_.clear();
    return true;
}

void HostWindow::closeEvent(QCloseEvent* event) {
    if (closePane()) {
        event->accept();
    } else {
        // An ignored event makes close() return false, which terminate relies on to keep the
        // program running.
        event->ignore();
    }
}

Rect HostWindow::windowFrame() {
    // Kivrel's space has its origin at the bottom left of the main screen.
    const QRect frame = frameGeometry();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->geometry().height() : 0;
    // The y given is that of the bottom edge: on a screen 1080 high, a frame at y 100 with height
    // 600 gives 1080 - 100 - 600 = 380.
    return {static_cast<float>(frame.x()), static_cast<float>(height - frame.y() - frame.height()),
            static_cast<float>(frame.width()), static_cast<float>(frame.height())};
}

void HostWindow::activateIgnoringOtherApps() {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void HostWindow::terminate() {
    // Deferred to the event loop, because closing destroys the pane, and the pane may be the
    // caller still on the stack.
    QTimer::singleShot(0, this, [this] {
        if (close()) QCoreApplication::quit();
    });
}

QColorDialog* HostWindow::colorPanel() {
    // The dialog is a child of the window; the QPointer turns null if it is deleted, and the next
    // call makes a new one.
    if (!colorPanel_) {
        colorPanel_ = new QColorDialog(this);
        colorPanel_->setWindowTitle(tr("Overlay colour"));
        colorPanel_->setOption(QColorDialog::ShowAlphaChannel);
    }
    return colorPanel_;
}

float HostWindow::colorPanelHeight() {
    return static_cast<float>(colorPanel()->frameGeometry().height());
}

std::optional<Color> HostWindow::chooseColor(const Color& current) {
    QColorDialog* panel = colorPanel();
    panel->setCurrentColor(
        QColor::fromRgbF(current.red, current.green, current.blue, current.alpha));
    // Shown where the pane put it (a dialog that was moved keeps its place when shown).
    if (panel->exec() != QDialog::Accepted) return std::nullopt;
    const QColor picked = panel->selectedColor();
    if (!picked.isValid()) return std::nullopt;
    return Color{static_cast<float>(picked.redF()), static_cast<float>(picked.greenF()),
                 static_cast<float>(picked.blueF()), static_cast<float>(picked.alphaF())};
}

void HostWindow::setColorPanelOrigin(const Point& origin) {
    QColorDialog* panel = colorPanel();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->geometry().height() : 0;
    // The reverse of windowFrame: with a screen 1080 high, a panel 400 high and origin.y 200, the
    // top edge goes to 480.
    const int top = height - static_cast<int>(origin.y) - panel->frameGeometry().height();
    panel->move(static_cast<int>(origin.x), top);
}

}  // namespace kivrel
