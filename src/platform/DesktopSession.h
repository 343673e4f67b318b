#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "platform/DesktopServices.h"
#include "platform/DrawnOverlay.h"
#include "platform/KeyboardTaps.h"

namespace kivrel {

/// The agent's connection to one desktop (X11, sway, ...): the services it provides,
/// how the overlay is shown on it, its events, the agent's own windows on it and what
/// the agent must undo when it ends. One class per desktop, in the desktop's folder;
/// the program chooses one from the table of desktops and knows no other.
class DesktopSession {
public:
    /// How the overlay places itself.
    enum class OverlayPlacement {
        kOverSelectedWindow,  // a window of the agent's over the selected window (X11)
        kCoveringOutput,      // a window of the agent's covering the selection's output (sway)
        kOnOutputSurfaces,    // the agent's pictures on surfaces over every output, which the
                              // desktop keeps above all (`DesktopServices::overlaySurfaces`)
        kDrawnByDesktop,      // the desktop draws it from what it is handed (`drawnOverlay`)
    };
    /// What the desktop's events left the agent with.
    enum class State {
        kRunning,
        kEnded,                // the desktop is gone: the agent ends as usual
        kEndedWithOurWindows,  // it is going, with the agent's windows and display: end now
    };
    /// The agent's logic, as the desktop needs to know it.
    struct Hooks {
        /// The command keys (virtual key codes) the key-down tap takes; shared, may change.
        std::shared_ptr<const std::vector<std::int32_t>> commandKeys;
        /// False while a modal alert or panel runs: keys then reach no tap.
        std::function<bool()> serviced;
        /// The activation modifiers, as event flags.
        std::function<std::uint32_t()> activationFlags;
        /// Whether the activation modifiers alone start a selection (where the desktop
        /// must bind them for that, as sway does); false: the first command key does.
        /// Absent: they do.
        std::function<bool()> modifiersAlone;
        /// The key that cancels a selection (a virtual key code): where the agent hears
        /// keys only while its overlay has the keyboard, losing it during a selection is
        /// told as this key pressed, never as the modifiers let go. May be empty (Escape).
        std::function<std::int32_t()> cancelKey;
    };

    /// Receives the platform's diagnostic lines (written while "Debug" is on).
    using Log = std::function<void(const std::string&)>;

    virtual ~DesktopSession() = default;

    virtual const DesktopServices& services() const = 0;
    virtual OverlayPlacement overlayPlacement() const = 0;
    /// Whether the overlay's translucency shows (on X11 only with a compositing manager);
    /// without, the overlay draws only its outline and panel.
    virtual bool overlayTranslucent() = 0;
    /// Where the desktop draws the overlay (`kDrawnByDesktop`): what it is handed over
    /// to; nothing elsewhere.
    virtual DrawnOverlay* drawnOverlay() { return nullptr; }

    /// Connects the desktop to the agent's logic, once it exists; its events flow then.
    virtual void connect(Hooks hooks) = 0;
    /// The descriptors on which the desktop's events arrive; `dispatch` when one is
    /// readable.
    virtual std::vector<int> eventDescriptors() const = 0;
    /// Reads and hands out the events that have arrived.
    virtual State dispatch() = 0;
    /// The event loop is about to sleep: what was queued meanwhile is handed out and
    /// what changed in the settings reaches the desktop.
    virtual State beforeSleep() = 0;

    /// The agent's own windows (the tutorial's): named as the application "Kivrel" in
    /// the window list, brought forward, placed where the toolkit cannot place them.
    /// `window` is the toolkit's window number; `title` its title.
    virtual void nameOwnWindow(std::uint32_t window, const std::string& title) = 0;
    virtual void bringOwnWindowForward(std::uint32_t window, const std::string& title) = 0;
    /// Answers false when the toolkit's own placement holds on this desktop.
    virtual bool placeOwnWindow(std::uint32_t window, const std::string& title,
                                const Rect& frame) = 0;
    /// Where the overlay covers an output (`kCoveringOutput`) and the desktop places it
    /// (KWin): the screen it is to cover, in the desktop's logical pixels (top-left
    /// origin), told each time before it shows. Elsewhere the overlay needs no telling.
    virtual void placeOverlay(const Rect& screen) { (void)screen; }
    /// Keys typed into the agent's own windows, and their focus (the overlay holds the
    /// keyboard during a selection where the desktop hears no keys for the agent).
    virtual void ownWindowKey(const KeyEvent& event, bool isModifierKey,
                              std::uint32_t modifierFlag) = 0;
    virtual void ownWindowFocus(bool focused, std::uint32_t flags) = 0;

    /// The agent ends: what it added to the desktop goes (bindings, rules, scripts).
    virtual void end() = 0;
};

}  // namespace kivrel
