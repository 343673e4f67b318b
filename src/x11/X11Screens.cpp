/*
 * Finds the screens' rectangles from KIVREL_SCREENS or the X server, and keeps the server's answer
 * to spare round trips. mainScreenHeight() and screenFrames() both go through monitors(), which
 * tries the override, then the kept list, then readMonitors(). A kept list serves for the turn it
 * was read in or, once followChanges() has selected RandR's events, until one of them sets
 * changed_. Neither source yields an empty list, since callers take front() unchecked.
 */
#include "x11/X11Screens.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <sstream>

namespace kivrel {

// "0,0,1920,1080;1920,0,1280,1024" gives two screens side by side. Empty pieces are skipped, so a
// trailing ';' does no harm, but one malformed piece or a size of zero or less rejects the whole
// text.
std::optional<std::vector<Rect>> X11Screens::parseOverride(const std::string& text) {
    std::vector<Rect> frames;
    std::stringstream all(text);
    std::string one;
    while (std::getline(all, one, ';')) {
        if (one.empty()) continue;
        Rect r;
        char c1 = 0, c2 = 0, c3 = 0;
        std::stringstream in(one);
        if (!(in >> r.x >> c1 >> r.y >> c2 >> r.width >> c3 >> r.height) || c1 != ',' ||
            c2 != ',' || c3 != ',' || r.width <= 0 || r.height <= 0)
            return std::nullopt;
        frames.push_back(r);
    }
    if (frames.empty()) return std::nullopt;
    return frames;
}

std::vector<Rect> X11Screens::monitors() {
    if (const char* override = std::getenv("KIVREL_SCREENS"))
        if (auto frames = parseOverride(override)) return *frames;
    const std::uint64_t turn = x_.turn();
    if (monitorsTurn_ == turn || (following_ && !changed_)) return monitors_;
    monitors_ = readMonitors();
    monitorsTurn_ = turn;
    changed_ = false;
    if (x_.keepsAnswers() && !following_) followChanges();
    return monitors_;
}

void X11Screens::followChanges() {
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(x_.get(), &xcb_randr_id);
    // Without RandR following_ stays false, so the list is read again in each new turn.
    if (!x_.hasRandr() || !randr) return;
    const std::uint8_t first = randr->first_event;
    xcb_randr_select_input(x_.get(), x_.root(),
                           XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                               XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    x_.addEventHandler([this, first](const xcb_generic_event_t* e) {
        // The top bit only marks events sent by another client.
        const std::uint8_t type = e->response_type & 0x7F;
        if (type == first + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == first + XCB_RANDR_NOTIFY)
            changed_ = true;
    });
    following_ = true;
}

std::vector<Rect> X11Screens::readMonitors() {
    std::vector<Rect> frames;
    if (x_.hasRandr()) {
        XcbReply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
            x_.get(), xcb_randr_get_monitors(x_.get(), x_.root(), 1), nullptr));
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                Rect r{static_cast<float>(it.data->x), static_cast<float>(it.data->y),
                       static_cast<float>(it.data->width), static_cast<float>(it.data->height)};
                // The primary goes to the front because the first entry counts as the main screen.
                if (it.data->primary)
                    frames.insert(frames.begin(), r);
                else
                    frames.push_back(r);
            }
        }
    }
    if (frames.empty())
        frames.push_back({0, 0, static_cast<float>(x_.screen()->width_in_pixels),
                          static_cast<float>(x_.screen()->height_in_pixels)});
    return frames;
}

float X11Screens::mainScreenHeight() {
    return monitors().front().height;
}

std::vector<Rect> X11Screens::screenFrames() {
    std::vector<Rect> frames = monitors();
    // Every frame is converted with the main screen's height, not its own.
    const float height = frames.front().height;
    for (Rect& r : frames) r = fromTopLeftOrigin(r, height);
    return frames;
}

}  // namespace kivrel
