#pragma once

namespace kivrel {

/// The user's alert sound.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void beep() = 0;
};

}  // namespace kivrel
