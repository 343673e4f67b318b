#pragma once

#include <deque>
#include <vector>

#include "platform/SavePanels.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// Save panels answered by the test: each shown panel takes the next scripted answer;
/// with none left, the user confirms the proposed name where the panel opened.
class SimSavePanels : public SavePanels {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }
    void answerNext(SavePanelResponse response) { answers_.push_back(std::move(response)); }
    SavePanelResponse runModal(const SavePanelRequest& request) override {
        shown_.push_back(request);
        SavePanelResponse answer{request.directory + "/" + request.proposedName, request.directory};
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        if (trace_)
            trace_->add("save panel \"" + request.title + "\" answered " +
                        answer.path.value_or("cancel"));
        return answer;
    }
    const std::vector<SavePanelRequest>& shown() const { return shown_; }

private:
    std::deque<SavePanelResponse> answers_;
    std::vector<SavePanelRequest> shown_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
