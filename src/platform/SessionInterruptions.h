#pragma once

#include <functional>

namespace kivrel {

/// What takes the session away from a selection that stays up without a key held: the
/// session locking, the machine going to sleep, the screen saver starting, a mouse
/// button pressed. Watched only while such a selection is up.
class SessionInterruptions {
public:
    enum class Kind { kLocked, kSleeping, kScreenSaver, kPointerButton };
    using Handler = std::function<void(Kind)>;

    virtual ~SessionInterruptions() = default;

    /// From now on, calls `handler` at each interruption (until `stopWatching`).
    virtual void watch(Handler handler) = 0;
    virtual void stopWatching() = 0;
};

}  // namespace kivrel
