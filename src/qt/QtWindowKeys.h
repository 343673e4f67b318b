#pragma once

#include <QObject>
#include <functional>

#include "platform/KeyboardTaps.h"

namespace kivrel {

/// The keys typed into the agent's own windows, and whether one of them has the
/// keyboard: where the desktop shows a client no other keys (Wayland), this is how the
/// agent follows the keyboard while a window of its has the focus. Key events carry
/// virtual key codes (from the native key code, evdev + 8) and the modifiers held
/// before the key; a modifier key is marked with its own flag.
class QtWindowKeys : public QObject {
public:
    using KeyHandler =
        std::function<void(const KeyEvent& event, bool isModifierKey, std::uint32_t modifierFlag)>;
    using FocusHandler = std::function<void(bool focused, std::uint32_t flags)>;

    QtWindowKeys(KeyHandler keys, FocusHandler focus);
    ~QtWindowKeys() override;

    /// Event flags of Qt's modifiers.
    static std::uint32_t flagsOf(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyHandler keys_;
    FocusHandler focus_;
};

}  // namespace kivrel
