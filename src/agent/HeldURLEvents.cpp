#include "agent/HeldURLEvents.h"

namespace kivrel {

void HeldURLEvents::setHandler(Handler handler) {
    // A new handler drops what the old one had not received yet.
    runLoop_.cancelPreviousPerformRequests(this, "heldURL");
    if (!handler) {
        inner_.setHandler({});
        return;
    }
    inner_.setHandler([this, handler = std::move(handler)](const std::string& url) {
        if (!runLoop_.inModalMode()) {
            handler(url);
            return;
        }
        runLoop_.performAfterDelay(this, "heldURL", 0, [handler, url] { handler(url); });
    });
}

}  // namespace kivrel
