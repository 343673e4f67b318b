/*
 * Turns a scene in device pixels into the logical-pixel record the shell callback takes, and hands
 * the panel's pixels over through a file. `show` builds the record, writes the file and only then
 * calls the shell, so the file is complete when its name is sent. The monitor that shows most of
 * the window sets the origin and scale for outline and panel alike. Each scene with a panel
 * rewrites the same path, which the destructor unlinks.
 */
#include "gnome/GnomeOverlay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace kivrel {

namespace {

// Channels are clamped before rounding, so none spills into its neighbour: red 1, green 0.5, blue
// 0, alpha 1 gives 0xFF8000FF.
std::uint32_t rgba(const Color& c) {
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}

/// The monitor that shows most of a device rectangle; the first when none does.
GnomeMonitorRecord monitorShowing(const Rect& device,
                                  const std::vector<GnomeMonitorRecord>& monitors) {
    GnomeMonitorRecord best = monitors.empty() ? GnomeMonitorRecord{} : monitors.front();
    float most = 0;
    for (const GnomeMonitorRecord& m : monitors) {
        const Rect common = intersection(m.device(), device);
        // Strictly greater, so on a tie the earlier monitor stays.
        if (common.width * common.height > most) {
            most = common.width * common.height;
            best = m;
        }
    }
    return best;
}

std::int32_t whole(float v) {
    return static_cast<std::int32_t>(std::lround(v));
}

}  // namespace

GnomeOverlay::GnomeOverlay(Shell shell, std::string panelFile)
    : shell_(std::move(shell)), panelFile_(std::move(panelFile)) {}

GnomeOverlay::~GnomeOverlay() {
    ::unlink(panelFile_.c_str());
}

// The process id keeps two running agents from writing the same file.
std::string GnomeOverlay::panelFileIn(const std::string& runtimeFolder) {
    return runtimeFolder + "/kivrel-overlay-panel-" + std::to_string(::getpid());
}

GnomeOverlayRecord GnomeOverlay::recordOf(const Scene& scene,
                                          const std::vector<GnomeMonitorRecord>& monitors) const {
    const GnomeMonitorRecord m = monitorShowing(scene.window, monitors);
    // A scale of zero or less counts as 1, as in `toLogical`, so the divisions below stay defined.
    const auto scale = static_cast<float>(m.scale > 0 ? m.scale : 1);
    GnomeOverlayRecord r;
    // The outline's outer edge is the window's visible frame; its line lies inside.
    const Rect outline = m.toLogical(scene.window);
    r.x = whole(outline.x);
    r.y = whole(outline.y);
    r.width = whole(outline.width);
    r.height = whole(outline.height);
    r.stroke = rgba(scene.stroke);
    r.fill = rgba(scene.fill);
    r.lineWidth = scene.lineWidth / scale;
    r.cornerRadius = scene.cornerRadius / scale;
    // Seconds to whole milliseconds: 0.25 becomes 250, a negative easing 0.
    r.easeMs = static_cast<std::uint32_t>(std::lround(std::max(0.0, scene.easing) * 1000));
    // `panelFile` is still empty here, which tells the receiver that there is no panel.
    if (!scene.panel) return r;
    const Rect panel = m.toLogical(scene.panel->frame);
    r.panelFile = panelFile_;
    r.panelX = whole(panel.x);
    r.panelY = whole(panel.y);
    r.panelWidth = whole(panel.width);
    r.panelHeight = whole(panel.height);
    r.pixelWidth = static_cast<std::uint32_t>(scene.panel->width);
    r.pixelHeight = static_cast<std::uint32_t>(scene.panel->height);
    r.stride = r.pixelWidth * 4;
    return r;
}

bool GnomeOverlay::writePanel(const Panel& panel) const {
    // Only the user's own file, never through a link: the folder may be shared (/tmp).
    const int fd = ::open(panelFile_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    struct stat st;
    const std::size_t bytes = panel.pixels.size() * sizeof(std::uint32_t);
    // Owner and file type are checked before the truncation, so a file that fails them keeps its
    // content. `fchmod` is needed because the mode given to `open` counts only when the file is
    // created.
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && S_ISREG(st.st_mode) &&
              ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, static_cast<off_t>(bytes)) == 0;
    const auto* data = reinterpret_cast<const char*>(panel.pixels.data());
    // `pwrite` may write less than asked, so the loop goes on from `done`. An empty panel skips it
    // and succeeds.
    for (std::size_t done = 0; ok && done < bytes;) {
        const ssize_t n = ::pwrite(fd, data + done, bytes - done, static_cast<off_t>(done));
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

bool GnomeOverlay::show(const Scene& scene) {
    if (!shell_.show) return false;
    GnomeOverlayRecord record = recordOf(scene, shell_.monitors());
    // A panel that cannot be handed over leaves the outline alone on the screen.
    if (scene.panel && !writePanel(*scene.panel)) record.panelFile.clear();
    return shell_.show(record);
}

void GnomeOverlay::hide() {
    if (shell_.hide) shell_.hide();
}

float GnomeOverlay::scaleAt(const Rect& frame) {
    const GnomeMonitorRecord m = monitorShowing(frame, shell_.monitors());
    return m.scale > 0 ? static_cast<float>(m.scale) : 1.0f;
}

}  // namespace kivrel
