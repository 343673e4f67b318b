#pragma once

#include "platform/SessionInterruptions.h"

namespace kivrel {

/// Interruptions the test makes happen; they reach the agent only while it watches.
class SimSessionInterruptions : public SessionInterruptions {
public:
    void watch(Handler handler) override { handler_ = std::move(handler); }
    void stopWatching() override { handler_ = nullptr; }
    bool watching() const { return handler_ != nullptr; }
    /// The session locks, the machine sleeps, ...: answers whether the agent heard it.
    bool happen(Kind kind) {
        if (!handler_) return false;
        Handler handler = handler_;  // it may stop watching while called
        handler(kind);
        return true;
    }

private:
    Handler handler_;
};

}  // namespace kivrel
