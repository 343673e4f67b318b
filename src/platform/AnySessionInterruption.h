#pragma once

#include <vector>

#include "platform/SessionInterruptions.h"

namespace kivrel {

/// Several sources of interruptions as one (the session's bus and the display, say).
class AnySessionInterruption : public SessionInterruptions {
public:
    void add(SessionInterruptions& source) { sources_.push_back(&source); }
    void watch(Handler handler) override {
        for (SessionInterruptions* source : sources_) source->watch(handler);
    }
    void stopWatching() override {
        for (SessionInterruptions* source : sources_) source->stopWatching();
    }

private:
    std::vector<SessionInterruptions*> sources_;
};

}  // namespace kivrel
