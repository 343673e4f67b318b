/*
 * Declares a run loop that keeps a list of pending delayed calls, each pairing its timer with the
 * target and selector that a cancellation names.
 */
#pragma once

#include <QObject>

#include <chrono>
#include <list>

#include "platform/RunLoop.h"

class QTimer;

namespace kivrel {

/// The main run loop of a Qt program: delayed calls are single-shot timers.
class QtRunLoop : public RunLoop {
public:
    QtRunLoop() = default;
    ~QtRunLoop() override;

    double now() override;
    void performAfterDelay(const void* target, const std::string& selector, double delay,
                           std::function<void()> call) override;
    void cancelPreviousPerformRequests(const void* target, const std::string& selector) override;

private:
    struct Request {
        const void* target;
        std::string selector;
        QTimer* timer;
    };
    std::list<Request> requests_;
    // A steady clock is not moved by changes to the system time, so an interval counted from here
    // cannot jump.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace kivrel
