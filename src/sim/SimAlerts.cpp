/*
 * Plays the user for alerts and sheets, taking both kinds' answers from one queue in the order
 * they were scripted. An alert is answered before its call returns, while a sheet waits in its own
 * queue until the test answers it.
 */
#include "sim/SimAlerts.h"

namespace kivrel {

AlertResponse SimAlerts::runModal(const AlertRequest& request) {
    shown_.push_back(request);
    // Runs before the answer is taken, so with an empty queue an answer scripted in here still
    // decides this alert.
    if (whileShown_) whileShown_(request);
    const AlertResponse answer = nextAnswer();
    if (trace_)
        trace_->add("alert \"" + request.message + "\" answered " + std::to_string(answer.result) +
                    (answer.suppressionChecked ? " (do not show again)" : ""));
    return answer;
}

AlertResponse SimAlerts::nextAnswer() {
    AlertResponse answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    return answer;
}

void SimAlerts::beginSheet(const AlertRequest& request,
                           std::function<void(const AlertResponse&)> ended) {
    shown_.push_back(request);
    if (trace_) trace_->add("sheet \"" + request.message + "\"");
    sheets_.emplace_back(request, std::move(ended));
}

bool SimAlerts::answerSheet() {
    if (sheets_.empty()) return false;
    auto [request, ended] = std::move(sheets_.front());
    // Off the queue before its handler runs, so a handler that begins another sheet leaves one up,
    // not two.
    sheets_.pop_front();
    const AlertResponse answer = nextAnswer();
    if (trace_)
        trace_->add("sheet \"" + request.message + "\" answered " + std::to_string(answer.result) +
                    (answer.suppressionChecked ? " (do not show again)" : ""));
    if (ended) ended(answer);
    return true;
}

}  // namespace kivrel
