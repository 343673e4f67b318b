#pragma once

#include <set>

#include "agent/TutorialWindows.h"
#include "sim/SimDesktop.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The tutorial's windows on the simulated desktop: three windows of the application
/// "Kivrel" at the floating level, the second right of the first and the third under
/// both, and which hints show.
class SimTutorialWindows : public TutorialWindows {
public:
    static constexpr std::int32_t kAgentPid = 900;
    static constexpr std::uint32_t kFirst = 901, kSecond = 902, kThird = 903;

    explicit SimTutorialWindows(SimDesktop& desktop) : desktop_(desktop) {}
    void setTrace(SimTrace* trace) { trace_ = trace; }

    void open(Actions actions, const TutorialKeys& keys) override;
    void orderFront() override;
    void setHintVisible(TutorialHint hint, bool visible) override;
    void showCompletion(const std::string& title, bool hideHUD) override;
    /// The keys the texts name, as the tutorial opened.
    const TutorialKeys& keys() const { return keys_; }
    /// Whether the completion view's checkbox shows the panel hidden.
    bool completionHidesHUD() const { return completionHidesHUD_; }
    void close() override;

    bool isOpen() const { return open_; }
    int opened() const { return opened_; }
    bool hintVisible(TutorialHint hint) const { return hints_.count(hint) != 0; }
    const std::string& completionTitle() const { return completionTitle_; }
    /// The user clicks a window's close button.
    void clickClose();
    const Actions& actions() const { return actions_; }

private:
    TutorialKeys keys_;
    bool completionHidesHUD_ = false;
    SimDesktop& desktop_;
    Actions actions_;
    std::set<TutorialHint> hints_;
    std::string completionTitle_;
    bool open_ = false;
    SimTrace* trace_ = nullptr;
    int opened_ = 0;
};

}  // namespace kivrel
