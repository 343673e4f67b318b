#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/Alerts.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// Alerts answered by the test: each shown alert takes the next scripted answer (the
/// first button, unticked, when none is left) and is remembered.
class SimAlerts : public Alerts {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }
    void answerNext(AlertResponse response) { answers_.push_back(response); }
    /// Called while each alert is up, before it is answered: what the user does then
    /// (the request's `showHelp` is its help button).
    void setWhileShown(std::function<void(const AlertRequest&)> whileShown) {
        whileShown_ = std::move(whileShown);
    }
    AlertResponse runModal(const AlertRequest& request) override;
    /// A sheet is shown and stays up until the test answers it.
    void beginSheet(const AlertRequest& request,
                    std::function<void(const AlertResponse&)> ended) override;
    /// Answers the oldest sheet still up with the next scripted answer; false when none is up.
    bool answerSheet();
    std::size_t sheetsUp() const { return sheets_.size(); }
    const std::vector<AlertRequest>& shown() const { return shown_; }

private:
    std::deque<AlertResponse> answers_;
    std::vector<AlertRequest> shown_;
    SimTrace* trace_ = nullptr;
    std::function<void(const AlertRequest&)> whileShown_;
    std::deque<std::pair<AlertRequest, std::function<void(const AlertResponse&)>>> sheets_;
    AlertResponse nextAnswer();
};

}  // namespace kivrel
