#pragma once

#include <functional>
#include <set>

#include "platform/Application.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The agent as an application on the simulated desktop: records termination requests
/// and the programs it starts; a test may act on a termination (end the session's agent).
class SimApplication : public Application {
public:
    struct Launch {
        std::string program;
        std::vector<std::string> arguments;
    };

    void setTrace(SimTrace* trace) { trace_ = trace; }
    void setOnTerminate(std::function<void()> handler) { onTerminate_ = std::move(handler); }
    void setEnvironmentVariable(const std::string& name) { environment_.insert(name); }

    void terminate() override;
    bool launchWithPipe(const std::string& program,
                        const std::vector<std::string>& arguments) override;
    Value::Date currentDate() override { return date_; }
    void setCurrentDate(Value::Date date) { date_ = date; }
    bool hasEnvironmentVariable(const std::string& name) override {
        return environment_.count(name) != 0;
    }

    int terminationRequests() const { return terminations_; }
    const std::vector<Launch>& launches() const { return launches_; }

private:
    int terminations_ = 0;
    std::vector<Launch> launches_;
    std::set<std::string> environment_;
    Value::Date date_{808000000};  // 2026-08-09
    std::function<void()> onTerminate_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
