#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/OverlaySurfaces.h"
#include "platform/SessionInterruptions.h"
#include "wayland/LayerSurface.h"
#include "wayland/WaylandConnection.h"
#include "wayland/WaylandKeyboard.h"
#include "wayland/WaylandPointer.h"

namespace kivrel {

/// The overlay as layer surfaces of a wlroots compositor (sway and the compositors that
/// follow it), one per output, on the agent's own Wayland connection. The output the
/// selection starts on takes the keyboard exclusively (no window, whatever the pointer
/// does, gets it meanwhile); the keys come through `keyboard()`. A surface is made as soon
/// as its output is known and waits, configured and unmapped, so that showing needs no
/// round trip; one that hides is replaced by a new one, and its pictures go.
/// While a selection stays up without a key held, it tells of a mouse button pressed
/// (`SessionInterruptions`): then every output's surface shows, and takes the clicks.
class LayerShellOverlay : public OverlaySurfaces, public SessionInterruptions {
public:
    /// Connects; nothing, with the reason, when there is no Wayland display or the
    /// compositor has no layer shell.
    static std::unique_ptr<LayerShellOverlay> open(std::string& why,
                                                   WaylandConnection::Log log = {});
    ~LayerShellOverlay() override;

    std::vector<Output> outputs() override;
    std::optional<Canvas> canvas(std::size_t output) override;
    void show(std::size_t keyboardOutput) override;
    void hide() override;

    /// While lent (a save panel or an alert of the agent's runs), the overlay holds no
    /// keyboard, so that the panel can be typed into; it takes it back when given back.
    void lendKeyboard(bool lent);
    // SessionInterruptions: a mouse button.
    void watch(Handler handler) override;
    void stopWatching() override;

    WaylandKeyboard& keyboard() { return *keyboard_; }
    WaylandConnection& connection() { return *connection_; }
    /// Whether the overlay shows and one of its surfaces holds the keyboard.
    bool holdsKeyboard() const { return keyboardSurface_ && keyboard_->entered(); }

private:
    explicit LayerShellOverlay(std::unique_ptr<WaylandConnection> connection);
    /// The outputs whose place is known, in the connection's order.
    std::vector<const WaylandOutput*> placedOutputs() const;
    /// The surface on an output, made when there is none (or the old one was closed).
    LayerSurface& surfaceOn(const WaylandOutput& output);
    void outputsChanged();
    /// Replaces the surface on an output by a new one, unmapped and awaiting its
    /// configure.
    void renew(const WaylandOutput& output);
    /// Whether the surfaces take the clicks now: watched, and no panel of the agent's runs.
    bool takesClicks() const { return clicks_ && !keyboardLent_; }

    std::unique_ptr<WaylandConnection> connection_;
    std::unique_ptr<WaylandKeyboard> keyboard_;
    std::unique_ptr<WaylandPointer> pointer_;
    std::vector<std::unique_ptr<LayerSurface>> surfaces_;
    /// The pictures drawn since the last show, by surface.
    std::vector<std::pair<LayerSurface*, ShmBuffer*>> drawn_;
    LayerSurface* keyboardSurface_ = nullptr;
    bool keyboardLent_ = false;
    /// Whether the surfaces take the clicks (`watch`).
    bool clicks_ = false;
};

}  // namespace kivrel
