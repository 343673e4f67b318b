#include "sim/SimAlerts.h"

namespace kivrel {

AlertResponse SimAlerts::runModal(const AlertRequest& request) {
    shown_.push_back(request);
    if (whileShown_) whileShown_(request);
    AlertResponse answer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    if (trace_)
        trace_->add("alert \"" + request.message + "\" answered " + std::to_string(answer.result) +
                    (answer.suppressionChecked ? " (do not show again)" : ""));
    return answer;
}

}  // namespace kivrel
