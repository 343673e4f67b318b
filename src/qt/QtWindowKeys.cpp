/*
 * Watches the whole application's events for keys arriving at its windows and passes them to one
 * handler, with changes of the focused window going to another. Events are observed and never
 * consumed, so the windows still get their keys. Both handlers receive the modifiers as the same
 * event flags.
 */
#include "qt/QtWindowKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include "base/ModifierMask.h"
#include "linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

/// The modifier flag of a modifier key; 0 for other keys.
std::uint32_t modifierFlagOf(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return kEventFlagShift;
        case Qt::Key_Control:
            return kEventFlagControl;
        // AltGr counts as Alt, and both Super keys count as Meta below, so a handler can't tell
        // them apart by flag.
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return kEventFlagAlternate;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return kEventFlagCommand;
        default:
            return 0;
    }
}

}  // namespace

QtWindowKeys::QtWindowKeys(KeyHandler keys, FocusHandler focus)
    : keys_(std::move(keys)), focus_(std::move(focus)) {
    // A filter on the application object sees the events of its objects in this thread, so windows
    // created later need no filter of their own.
    qApp->installEventFilter(this);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        // Asks for the modifiers held now, as one may have been pressed or released while another
        // program had the keyboard. A null window means that none of ours has the focus.
        focus_(window != nullptr, flagsOf(QGuiApplication::queryKeyboardModifiers()));
    });
}

QtWindowKeys::~QtWindowKeys() {
    // The application object may already be gone when this is destroyed late in the shutdown.
    if (qApp) qApp->removeEventFilter(this);
}

std::uint32_t QtWindowKeys::flagsOf(Qt::KeyboardModifiers modifiers) {
    std::uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= kEventFlagShift;
    if (modifiers & Qt::ControlModifier) flags |= kEventFlagControl;
    if (modifiers & Qt::AltModifier) flags |= kEventFlagAlternate;
    if (modifiers & Qt::MetaModifier) flags |= kEventFlagCommand;
    return flags;
}

bool QtWindowKeys::eventFilter(QObject* watched, QEvent* event) {
    // Each key event reaches the window first, then its widgets: take it at the window.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !watched->isWindowType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const std::uint32_t flag = modifierFlagOf(key->key());
    KeyEvent e;
    e.type = event->type() == QEvent::KeyPress ? kKeyDown : kKeyUp;
    e.isRepeat = key->isAutoRepeat();
    e.flags = flagsOf(key->modifiers());
    // Qt stamps events in milliseconds; the event carries seconds, so 1500 becomes 1.5.
    e.time = key->timestamp() / 1000.0;
    const auto code = EvdevKeyMap::virtualKeyForXKeycode(key->nativeScanCode());
    // A key without a virtual code is dropped unless it is a modifier; a modifier still goes out,
    // with key code 0, since its flag identifies it.
    if (!code && !flag) return false;
    e.keyCode = code.value_or(0);
    keys_(e, flag != 0, flag);
    return false;
}

}  // namespace kivrel
