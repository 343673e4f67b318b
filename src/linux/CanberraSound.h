#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Sound.h"

struct ca_context;

namespace kivrel {

/// The beep as the desktop's sound theme has it: the theme's event sound "bell", played
/// through libcanberra (PulseAudio or PipeWire, else ALSA). Where a desktop has no bell of
/// its own (a Wayland compositor) this is the beep. A thread of its own connects to the
/// sound server and starts each sound, so the caller never waits on the server; a sound
/// that cannot be played is told to `log`, from that thread or libcanberra's (the log
/// must take lines from any thread).
class CanberraSound : public Sound {
public:
    using Log = std::function<void(const std::string&)>;

    explicit CanberraSound(Log log);
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    /// Asks the thread to play the bell and returns at once.
    void beep() override;

private:
    void run();
    void play();
    /// libcanberra's word that a sound ended, played out or failed.
    static void finished(ca_context* context, std::uint32_t id, int error, void* self);
    void note(const std::string& line) const {
        if (log_) log_(line);
    }

    Log log_;
    ca_context* context_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    int pending_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace kivrel
