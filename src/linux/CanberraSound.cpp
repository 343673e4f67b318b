#include "linux/CanberraSound.h"

#include <canberra.h>

namespace kivrel {

namespace {

/// The sound theme's name for the alert beep (the freedesktop sound naming's "bell").
constexpr char kBellEvent[] = "bell";

}  // namespace

CanberraSound::CanberraSound(Log log) : log_(std::move(log)) {
    thread_ = std::thread([this] { run(); });
}

CanberraSound::~CanberraSound() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (context_) ca_context_destroy(context_);
}

void CanberraSound::beep() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
    }
    wake_.notify_one();
}

void CanberraSound::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || pending_ > 0; });
        if (ending_) return;
        pending_ = 0;  // beeps asked for meanwhile sound once
        lock.unlock();
        play();
        lock.lock();
    }
}

void CanberraSound::play() {
    if (!context_) {
        // The context and its connection to the sound server are made at the first beep,
        // here and not on the caller's thread.
        if (const int error = ca_context_create(&context_); error != CA_SUCCESS) {
            context_ = nullptr;
            note(std::string("    no beep: no sound context (") + ca_strerror(error) + ")");
            return;
        }
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Kivrel",
                                CA_PROP_APPLICATION_ID, "org.kivrel.KivrelAgent", nullptr);
        if (const int error = ca_context_open(context_); error != CA_SUCCESS) {
            note(std::string("    no beep: no sound server (") + ca_strerror(error) + ")");
            ca_context_destroy(context_);
            context_ = nullptr;  // tried again at the next beep: the server may come
            return;
        }
    }
    ca_proplist* properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS) return;
    ca_proplist_sets(properties, CA_PROP_EVENT_ID, kBellEvent);
    ca_proplist_sets(properties, CA_PROP_EVENT_DESCRIPTION, "Kivrel's alert");
    const int error = ca_context_play_full(context_, 0, properties, &finished, this);
    ca_proplist_destroy(properties);
    if (error != CA_SUCCESS)
        note(std::string("    no beep: the sound theme's bell (") + ca_strerror(error) + ")");
}

void CanberraSound::finished(ca_context*, std::uint32_t, int error, void* self) {
    if (error == CA_SUCCESS || error == CA_ERROR_CANCELED) return;
    static_cast<CanberraSound*>(self)->note(std::string("    no beep: the bell did not play (") +
                                            ca_strerror(error) + ")");
}

}  // namespace kivrel
