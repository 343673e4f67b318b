#pragma once

#include "platform/RunLoop.h"
#include "platform/URLEvents.h"

namespace kivrel {

/// The agent's kivrel: addresses as its logic receives them: an address that comes while
/// an alert or a save panel runs waits until it is answered (a second link clicked then
/// would stack a second alert on the first).
class HeldURLEvents : public URLEvents {
public:
    HeldURLEvents(URLEvents& inner, RunLoop& runLoop) : inner_(inner), runLoop_(runLoop) {}

    bool setDefaultHandlerForURLScheme(const std::string& scheme,
                                       const std::string& bundleIdentifier) override {
        return inner_.setDefaultHandlerForURLScheme(scheme, bundleIdentifier);
    }
    void setHandler(Handler handler) override;

private:
    URLEvents& inner_;
    RunLoop& runLoop_;
};

}  // namespace kivrel
