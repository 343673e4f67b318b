#pragma once

#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "agent/TutorialWindows.h"
#include "base/Rect.h"

class QLabel;

namespace kivrel {

/// The tutorial's three windows as Qt widgets, kept above other windows. Each window
/// made is announced (its window number and title) so that the program can name it as
/// the application "Kivrel" to the window list, and place it where the toolkit cannot.
class QtTutorialWindows : public TutorialWindows {
public:
    using WindowCall = std::function<void(std::uint32_t window, const std::string& title)>;
    /// Places a window at a frame (top-left origin, logical pixels) where the toolkit's
    /// own placement does not hold; answers false where it does.
    using PlaceCall =
        std::function<bool(std::uint32_t window, const std::string& title, const Rect& frame)>;
    /// `made` hears of each window made; `bringForward` makes one the active window in
    /// front (a window manager may refuse a program's own raise while it is not active);
    /// `look` gives the palette the windows and their controls are drawn with when they
    /// open (the HUD's, in the overlay colour of the moment); without it, the desktop's.
    explicit QtTutorialWindows(WindowCall made = {}, WindowCall bringForward = {},
                               std::function<QPalette()> look = {}, PlaceCall place = {})
        : made_(std::move(made)),
          bringForward_(std::move(bringForward)),
          look_(std::move(look)),
          place_(std::move(place)) {}
    ~QtTutorialWindows() override;

    void open(Actions actions, const TutorialKeys& keys) override;
    void orderFront() override;
    void setHintVisible(TutorialHint hint, bool visible) override;
    void showCompletion(const std::string& title, bool hideHUD) override;
    void close() override;

    /// The windows, first to third; empty pointers when closed (for tests).
    QWidget* window(int index) const { return windows_[static_cast<std::size_t>(index)]; }
    QLabel* hint(TutorialHint hint) const;

private:
    QWidget* makeWindow(int index, const QString& title, const QString& intro);
    /// A text of the tutorial, translated, with the keys in force put in.
    QString text(const char* source) const;
    void orderFrontOnceShown(int attemptsLeft);

    TutorialKeys keys_;
    bool completion_ = false;

    WindowCall made_;
    WindowCall bringForward_;
    std::function<QPalette()> look_;
    PlaceCall place_;
    Actions actions_;
    std::array<QPointer<QWidget>, 3> windows_;
    std::map<TutorialHint, QPointer<QLabel>> hints_;
    bool closing_ = false;
};

}  // namespace kivrel
