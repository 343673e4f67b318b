#pragma once

#include "platform/LoginItems.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The session's login items in memory; a test may make the list unavailable.
class SimLoginItems : public LoginItems {
public:
    void setTrace(SimTrace* trace) { trace_ = trace; }
    void setAvailable(bool available) { available_ = available; }
    std::vector<LoginItem>& items() { return items_; }
    /// How many times the list was asked to change (an entry added or removed), whether
    /// or not it could.
    int writes() const { return writes_; }

    std::optional<std::vector<LoginItem>> snapshot() override {
        if (!available_) return std::nullopt;
        return items_;
    }
    bool insertLast(const std::string& path) override;
    bool remove(const LoginItem& item) override;

private:
    std::vector<LoginItem> items_;
    bool available_ = true;
    int writes_ = 0;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
