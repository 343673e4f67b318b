/*
 * Turns the theme's colours and gradients into Qt brushes and gathers them in a palette.
 */
#include "ui/HUDPalette.h"

#include <QLinearGradient>

namespace kivrel {

namespace {

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
}

}  // namespace

QBrush HUDPalette::gradientBrush(const TBXHUDTheme::Gradient& gradient, qreal height) {
    // The brush spans a fixed height from the painter's origin: with 24, y = 12 is the halfway
    // mix, and anything below 24 keeps the end colour.
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, qcolor(gradient.first));
    g.setColorAt(1, qcolor(gradient.second));
    return QBrush(g);
}

QPalette HUDPalette::paletteFor(const TBXHUDTheme& theme) {
    QPalette p;
    const qreal controlHeight = 24;
    p.setBrush(QPalette::Active, QPalette::Button,
               gradientBrush(theme.normalGradient(), controlHeight));
    // Set for inactive windows too, so buttons keep their gradient when the window loses focus.
    p.setBrush(QPalette::Inactive, QPalette::Button,
               gradientBrush(theme.normalGradient(), controlHeight));
    // Pushed and highlighted controls share one gradient.
    p.setBrush(QPalette::Active, QPalette::Highlight,
               gradientBrush(theme.pushedGradient(), controlHeight));
    p.setBrush(QPalette::Active, QPalette::Dark,
               gradientBrush(theme.highlightGradient(), controlHeight));
    // Without a group, setColor covers active, inactive and disabled alike.
    p.setColor(QPalette::Light, qcolor(theme.strokeColor()));
    p.setColor(QPalette::Shadow, qcolor(theme.darkStrokeColor()));
    p.setColor(QPalette::Base, qcolor(theme.normalSolidFill()));
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::WindowText, Qt::white);
    // The same grey and opacity as OverlayPainter's translucent panel background.
    p.setColor(QPalette::Window, QColor::fromHsvF(0, 0, 0.15f, 0.65f));
    return p;
}

}  // namespace kivrel
