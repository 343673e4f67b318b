/*
 * Takes one grim picture of each output when a selection starts and keeps them in `pictures_`;
 * window previews are later cut from these, so no process is started per window. `captureWindow`
 * finds the window's frame in sway's list, picks a scale and lets `cut` sample the pictures pixel
 * by pixel. Before `selectionStarts` and after the pictures are cleared it has nothing to give.
 * `capturePNG` stands apart: it asks grim afresh and hands its bytes on undecoded.
 */
#include "sway/SwayCapture.h"

#include <algorithm>
#include <cmath>

#include "linux/ChildOutput.h"
#include "linux/PpmImage.h"

namespace kivrel {

namespace {

/// How long grim may take for one picture before the agent goes on without it.
constexpr std::chrono::milliseconds kGrimTimeout{3000};

// The right and bottom edges are left out, so outputs side by side share no point: with one at x
// 0, width 1920, and the next at 1920, x = 1920 belongs to the second alone.
bool holds(const Rect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

}  // namespace

void SwayCapture::selectionStarts() {
    pictures_.clear();
    for (const SwayOutput& output : windows_.outputs()) {
        std::string why;
        // Each output at its own scale (grim's default for one output).
        const std::optional<std::string> ppm =
            ChildOutput::run({"grim", "-t", "ppm", "-o", output.name, "-"}, kGrimTimeout, why);
        std::optional<ArgbImage> picture = ppm ? PpmImage::read(*ppm) : std::nullopt;
        if (!picture) {
            note("    no picture of " + output.name +
                 " for the previews: " + (ppm ? std::string("grim wrote no PPM") : why));
            // One output that fails costs only its own picture.
            continue;
        }
        pictures_.push_back({output.logical, std::move(*picture)});
    }
    note("    previews: " + std::to_string(pictures_.size()) + " outputs pictured");
}

std::shared_ptr<const PlatformImage> SwayCapture::captureWindow(std::uint32_t conId) {
    // Without pictures there is nothing to cut, so sway is not asked for its windows.
    if (pictures_.empty()) return nullptr;
    const std::optional<std::vector<WindowInfo>> all = windows_.allWindows();
    if (!all) return nullptr;
    const auto window = std::find_if(all->begin(), all->end(),
                                     [conId](const WindowInfo& w) { return w.number == conId; });
    if (window == all->end() || window->bounds.width <= 0 || window->bounds.height <= 0)
        return nullptr;
    const Rect& f = window->bounds;
    // At the scale of the output that shows the window's middle.
    for (const OutputPicture& p : pictures_)
        if (holds(p.logical, f.x + f.width / 2, f.y + f.height / 2))
            return cut(pictures_, f, scaleOf(p));
    // The middle lies on no pictured output: no preview, even if a corner of the window shows on
    // one.
    return nullptr;
}

double SwayCapture::scaleOf(const OutputPicture& p) {
    // A picture 3840 wide of an output 1920 wide gives 2. An output without width counts as 1,
    // which keeps the division from zero.
    return p.logical.width > 0 ? p.picture.width() / static_cast<double>(p.logical.width) : 1;
}

std::shared_ptr<const ArgbImage> SwayCapture::cut(const std::vector<OutputPicture>& pictures,
                                                  const Rect& frame, double scale) {
    // Rounded to the nearest pixel, so 101 logical pixels at 1.5 give 152, and at least 1, so that
    // a tiny frame still makes an image.
    const int width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    // Filled with 0, which stays wherever no picture holds the point. The cast makes the product a
    // `size_t`, as an `int` could overflow.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Half a pixel is added to sample at the pixel's centre: at scale 2 the first row reads
        // 0.25 below the frame's top, not on its edge.
        const double ly = frame.y + (y + 0.5) / scale;
        for (int x = 0; x < width; ++x) {
            const double lx = frame.x + (x + 0.5) / scale;
            for (const OutputPicture& p : pictures) {
                if (!holds(p.logical, lx, ly)) continue;
                const double s = scaleOf(p);
                // Nearest pixel, without blending. For an output at x 1920 with scale 2, lx =
                // 1930.25 gives 10.25 * 2 = 20.5, so column 20. The scale comes from the width
                // alone, so a fractional one can step past the last row or column; `min` holds it
                // inside.
                const int px =
                    std::min(p.picture.width() - 1, static_cast<int>((lx - p.logical.x) * s));
                const int py =
                    std::min(p.picture.height() - 1, static_cast<int>((ly - p.logical.y) * s));
                pixels[static_cast<std::size_t>(y) * width + x] =
                    p.picture.pixels()[static_cast<std::size_t>(py) * p.picture.width() + px];
                // The first picture that holds the point wins where outputs overlap.
                break;
            }
        }
    }
    return std::make_shared<ArgbImage>(width, height, std::move(pixels), scale);
}

std::optional<std::vector<std::uint8_t>> SwayCapture::capturePNG() {
    std::string why;
    const std::optional<std::string> png =
        ChildOutput::run({"grim", "-t", "png", "-"}, kGrimTimeout, why);
    // Empty output counts as a failure too; `why` is used only when the run itself gave nothing.
    if (!png || png->empty()) {
        note("    no picture of the screen: " + (png ? std::string("grim wrote nothing") : why));
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(png->begin(), png->end());
}

}  // namespace kivrel
