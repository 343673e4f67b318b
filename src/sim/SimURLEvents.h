#pragma once

#include <map>

#include "platform/URLEvents.h"

namespace kivrel {

/// The desktop's URL scheme handlers, and a way for tests to open an address.
class SimURLEvents : public URLEvents {
public:
    bool setDefaultHandlerForURLScheme(const std::string& scheme,
                                       const std::string& bundleIdentifier) override {
        handlers_[scheme] = bundleIdentifier;
        return true;
    }
    void setHandler(Handler handler) override { handler_ = std::move(handler); }

    /// The identifier of the scheme's handler; empty when none is recorded.
    std::string handlerFor(const std::string& scheme) const {
        auto it = handlers_.find(scheme);
        return it == handlers_.end() ? std::string() : it->second;
    }
    /// Delivers an address as the desktop would; false when nobody listens.
    bool open(const std::string& url) {
        if (!handler_) return false;
        handler_(url);
        return true;
    }

private:
    std::map<std::string, std::string> handlers_;
    Handler handler_;
};

}  // namespace kivrel
