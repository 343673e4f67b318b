/*
 * Keeps a keymap in step with sway over two connections, since one that has subscribed can no
 * longer ask. The event loop watches the event connection and calls `dispatch`, which reads the
 * keymap again through the request connection.
 */
#include "sway/SwayFollowedKeyboardLayout.h"

#include "linux/XkbKeyboardLayout.h"

namespace kivrel {

std::unique_ptr<FollowedKeyboardLayout> SwayFollowedKeyboardLayout::open() {
    std::string error;
    std::unique_ptr<SwayIpc> requests = SwayIpc::open(SwayIpc::socketPath(), error);
    std::unique_ptr<SwayIpc> events = SwayIpc::open(SwayIpc::socketPath(), error);
    // All three must succeed: without events the layout would be read once and never followed.
    if (!requests || !events || !events->subscribe({"input"}))
        return XkbKeyboardLayout::fromNames("");
    return std::make_unique<SwayFollowedKeyboardLayout>(std::move(requests), std::move(events));
}

SwayFollowedKeyboardLayout::SwayFollowedKeyboardLayout(std::unique_ptr<SwayIpc> requests,
                                                       std::unique_ptr<SwayIpc> events)
    : requests_(std::move(requests)), events_(std::move(events)) {
    // Read at once, so keys are named by sway's layout before any event comes.
    keymap_.read(*requests_);
}

bool SwayFollowedKeyboardLayout::dispatch() {
    bool input = false;
    // The events' content is ignored. However many `input` events have piled up, they cost one
    // reading of the keymap.
    for (const SwayIpc::Message& m : events_->readEvents())
        input = input || m.type == SwayIpc::kInputEvent;
    if (input) keymap_.read(*requests_);
    // False only when the event connection is lost and could not be opened again on its
    // descriptor.
    return !events_->lost() || events_->reconnect();
}

}  // namespace kivrel
