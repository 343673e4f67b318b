/*
 * Turns key presses into virtual key codes for a callback, keeping Return, Tab and lone modifiers
 * from it. The X key code is tried first, then a table of Qt keys.
 */
#include "ui/KeyField.h"

#include <QKeyEvent>

#include "base/VirtualKeyCode.h"
#include "linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

/// Keys by Qt's names, for events that carry no X key code.
std::optional<std::uint16_t> virtualKeyOfQtKey(int key, bool keypad) {
    // Checked before the table, which would give a keypad Return 36.
    if (keypad && (key == Qt::Key_Enter || key == Qt::Key_Return)) return 76;
    static const std::pair<int, std::uint16_t> kKeys[] = {
        {Qt::Key_Left, 123}, {Qt::Key_Right, 124}, {Qt::Key_Down, 125},  {Qt::Key_Up, 126},
        {Qt::Key_Space, 49}, {Qt::Key_Escape, 53}, {Qt::Key_Return, 36}, {Qt::Key_Slash, 44},
        {Qt::Key_Comma, 43}, {Qt::Key_A, 0},       {Qt::Key_S, 1},       {Qt::Key_D, 2},
        {Qt::Key_F, 3},      {Qt::Key_H, 4},       {Qt::Key_G, 5},       {Qt::Key_Z, 6},
        {Qt::Key_X, 7},      {Qt::Key_C, 8},       {Qt::Key_V, 9},       {Qt::Key_B, 11},
        {Qt::Key_Q, 12},     {Qt::Key_W, 13},      {Qt::Key_E, 14},      {Qt::Key_R, 15},
        {Qt::Key_Y, 16},     {Qt::Key_T, 17},      {Qt::Key_O, 31},      {Qt::Key_U, 32},
        {Qt::Key_I, 34},     {Qt::Key_P, 35},      {Qt::Key_L, 37},      {Qt::Key_J, 38},
        {Qt::Key_K, 40},     {Qt::Key_N, 45},      {Qt::Key_M, 46},
    };
    // A is code 0, so callers must test whether a code is present, not whether it is nonzero.
    for (const auto& [qt, code] : kKeys)
        if (qt == key) return code;
    return std::nullopt;
}

}  // namespace

KeyField::KeyField(Capture capture) : capture_(std::move(capture)) {
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
}

std::optional<std::uint16_t> KeyField::virtualKeyOf(const QKeyEvent& event) {
    // A scan code the map does not know also falls through to Qt's key.
    if (event.nativeScanCode() != 0)
        if (auto code = EvdevKeyMap::virtualKeyForXKeycode(event.nativeScanCode())) return code;
    return virtualKeyOfQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}

void KeyField::keyPressEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    const int key = event->key();
    // Keypad Enter is no navigation key here and goes on to be captured.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !keypad) {
        focusNextPrevChild(!event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    // QWidget's event handling moves the focus on a plain Tab before this is called; one that
    // still arrives, such as Ctrl-Tab, is not captured.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Modifier keys alone are no key of their own.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
        key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
        key == Qt::Key_CapsLock || key == Qt::Key_AltGr) {
        event->accept();
        return;
    }
    // A key without a code is reported as an empty optional, which the callback must expect.
    if (capture_) capture_(virtualKeyOf(*event));
    event->accept();
}

void KeyField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // Selected after the base class has handled the press, which would otherwise clear the
    // selection by placing the cursor.
    selectAll();
}

}  // namespace kivrel
