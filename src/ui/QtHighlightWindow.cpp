#include "ui/QtHighlightWindow.h"

#include <cmath>

namespace kivrel {

QtHighlightWindow::QtHighlightWindow(Screens& screens)
    : screens_(screens),
      view_(std::make_unique<TBXHighlightView>(
          nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                       Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)) {
    view_->setAttribute(Qt::WA_ShowWithoutActivating);
    view_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    view_->setWindowTitle(QStringLiteral("Kivrel highlight"));
}

QtHighlightWindow::~QtHighlightWindow() = default;

void QtHighlightWindow::setAlphaValue(double alpha) {
    view_->setWindowOpacity(alpha);
}

void QtHighlightWindow::setFrame(const Rect& frame, bool display) {
    // Kivrel's space has its origin at the bottom left of the main screen; Qt's at the
    // top left.
    const double top = screens_.mainScreenHeight() - frame.y - frame.height;
    view_->setGeometry(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(top)),
                       static_cast<int>(std::lround(frame.width)),
                       static_cast<int>(std::lround(frame.height)));
    if (display) view_->update();
}

void QtHighlightWindow::orderFrontAndMakeKey() {
    // Shown without taking the keyboard: a window that took it would keep the user from
    // ticking the box with the keyboard.
    view_->show();
    view_->raise();
}

void QtHighlightWindow::orderOut() {
    view_->hide();
}

}  // namespace kivrel
