#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Rect.h"
#include "linux/ArgbImage.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowCapture.h"
#include "sway/SwayWindowList.h"

namespace kivrel {

/// Pictures on sway, through grim (wlr-screencopy's client, run as a child process):
/// sway lends no picture of one window, only of what an output shows.
///
/// Previews: when a selection that shows window content starts, before the overlay
/// maps, each output is pictured at its own scale; a window's preview is cut from those
/// pictures at its frame (sway's logical pixels), at the scale of the output that holds
/// its middle. It shows the window's visible parts only: what lay over it shows too, and
/// a window no output showed has none. The pictures go when the selection ends.
///
/// The debug capture: the whole layout as it is now, the overlay in it, at the outputs'
/// greatest scale.
class SwayCapture : public WindowCapture, public ScreenCapture {
public:
    using Log = std::function<void(const std::string&)>;
    /// One output's picture and the part of the layout it shows.
    struct OutputPicture {
        Rect logical;
        ArgbImage picture;
    };

    SwayCapture(SwayWindowList& windows, Log log) : windows_(windows), log_(std::move(log)) {}

    void selectionStarts() override;
    void selectionEnds() override { pictures_.clear(); }
    std::shared_ptr<const PlatformImage> captureWindow(std::uint32_t conId) override;
    std::optional<std::vector<std::uint8_t>> capturePNG() override;

    /// The part of the layout at `frame` (logical pixels, top-left origin) cut from the
    /// outputs' pictures, `scale` pixels a logical pixel; what no picture shows is
    /// transparent.
    static std::shared_ptr<const ArgbImage> cut(const std::vector<OutputPicture>& pictures,
                                                const Rect& frame, double scale);
    /// The pixels a logical pixel of this picture (its width over the output's).
    static double scaleOf(const OutputPicture& p);

private:
    void note(const std::string& line) const {
        if (log_) log_(line);
    }

    SwayWindowList& windows_;
    Log log_;
    std::vector<OutputPicture> pictures_;
};

}  // namespace kivrel
