#pragma once

#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <optional>

namespace kivrel {

/// A field that takes the key typed into it rather than text: each key press is handed
/// on as its virtual key code (from the X key code). Return moves to the next field and
/// Shift-Return to the previous one; Tab moves on as everywhere. Its text is set only
/// by the pane.
class KeyField : public QLineEdit {
public:
    using Capture = std::function<void(std::optional<std::uint16_t> virtualKey)>;

    explicit KeyField(Capture capture);

    /// The virtual key code of a key event: from its X key code, else from what Qt
    /// knows of the key (offscreen there is no X key code).
    static std::optional<std::uint16_t> virtualKeyOf(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Capture capture_;
};

}  // namespace kivrel
