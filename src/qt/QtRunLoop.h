#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <list>
#include <vector>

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
    void enterModalMode() override { ++modalDepth_; }
    void leaveModalMode() override;
    bool inModalMode() const override { return modalDepth_ > 0; }

private:
    struct Request {
        const void* target;
        std::string selector;
        QTimer* timer;
        bool due;  // fell due in the modal mode
    };
    std::list<Request> requests_;
    int modalDepth_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace kivrel
