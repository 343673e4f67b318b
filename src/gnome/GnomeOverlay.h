#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gnome/GnomeRecords.h"
#include "platform/DrawnOverlay.h"

namespace kivrel {

/// What the extension's `ShowOverlay` takes (org.kivrel.Shell1.xml): the stage's logical
/// pixels, colours as 0xRRGGBBAA, the panel's pixels in a file of the runtime folder.
struct GnomeOverlayRecord {
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // the outline's outer edge: the frame
    std::uint32_t stroke = 0, fill = 0;
    double lineWidth = 1, cornerRadius = 10;
    std::string panelFile;  // empty: no panel
    std::int32_t panelX = 0, panelY = 0, panelWidth = 0, panelHeight = 0;
    std::uint32_t pixelWidth = 0, pixelHeight = 0, stride = 0;
    std::uint32_t easeMs = 0;
};

/// The overlay drawn by GNOME Shell: a scene in the window list's device pixels turned
/// into the shell's logical pixels by the monitor that shows most of the window, the
/// panel's pixels written to a file of the user's runtime folder (mode 0600, replaced in
/// place at each scene: the shell has read it when `ShowOverlay` answers).
class GnomeOverlay : public DrawnOverlay {
public:
    struct Shell {
        std::function<std::vector<GnomeMonitorRecord>()> monitors;
        std::function<bool(const GnomeOverlayRecord&)> show;
        std::function<void()> hide;
    };
    /// `panelFile` is where the panel's pixels go.
    GnomeOverlay(Shell shell, std::string panelFile);
    ~GnomeOverlay() override;

    bool show(const Scene& scene) override;
    void hide() override;
    float scaleAt(const Rect& frame) override;

    /// The record of a scene on these monitors (the panel's file named, not written).
    GnomeOverlayRecord recordOf(const Scene& scene,
                                const std::vector<GnomeMonitorRecord>& monitors) const;
    /// The runtime folder's file for the panel of this process.
    static std::string panelFileIn(const std::string& runtimeFolder);

private:
    bool writePanel(const Panel& panel) const;

    Shell shell_;
    std::string panelFile_;
};

}  // namespace kivrel
