/*
 * Runs delayed calls on Qt timers, and holds back those that fall due in a modal mode. Each
 * request sits in a list beside its timer until it fires or is cancelled by target and selector.
 */
#include "qt/QtRunLoop.h"

#include <QTimer>
#include <cmath>

namespace kivrel {

QtRunLoop::~QtRunLoop() {
    for (Request& r : requests_) delete r.timer;
}

double QtRunLoop::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void QtRunLoop::performAfterDelay(const void* target, const std::string& selector, double delay,
                                  std::function<void()> call) {
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // List iterators stay valid while other entries come and go, so the timer's handler can keep
    // this one to find its request.
    auto it = requests_.insert(requests_.end(), {target, selector, timer, false});
    QObject::connect(timer, &QTimer::timeout, [this, it, call = std::move(call)]() {
        if (inModalMode()) {
            it->due = true;  // waits, still cancellable, until the modal mode ends
            return;
        }
        // The entry goes before the call runs, so the call may schedule or cancel the same
        // selector freely. The timer is still emitting its signal and owns this handler, hence the
        // deferred deletion.
        QTimer* fired = it->timer;
        requests_.erase(it);
        fired->deleteLater();
        call();
    });
    // Seconds become whole milliseconds: 0.25 gives 250, and a negative delay gives 0.
    timer->start(static_cast<int>(std::lround(std::max(delay, 0.0) * 1000)));
}

void QtRunLoop::leaveModalMode() {
    if (modalDepth_ == 0 || --modalDepth_ > 0) return;
    // What fell due meanwhile runs now, once the caller of the alert has gone on.
    for (Request& r : requests_) {
        if (!r.due) continue;
        r.due = false;
        r.timer->start(0);
    }
}

void QtRunLoop::cancelPreviousPerformRequests(const void* target, const std::string& selector) {
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (it->target == target && it->selector == selector) {
            it->timer->stop();
            it->timer->deleteLater();
            it = requests_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace kivrel
