/*
 * Answers accessibility questions from the simulated desktop's state, and refuses them where
 * access is off or the application is set not to cooperate.
 */
#include "sim/SimAccessibility.h"

namespace kivrel {

std::optional<std::vector<AXWindow>> SimAccessibility::windowsOfApplication(std::int32_t pid) {
    SimDesktop::Application* app = desktop_.application(pid);
    // No value means that the windows can't be read; a readable application without windows gives
    // an empty list instead.
    if (!enabled_ || !app || !app->running || !app->publishesWindows) return std::nullopt;
    std::vector<AXWindow> list;
    for (std::uint32_t number : desktop_.windowsOfApplication(pid)) {
        const Rect& b = desktop_.window(number)->info.bounds;
        list.push_back({number, Point{b.x, b.y}, Size{b.width, b.height}});
    }
    return list;
}

bool SimAccessibility::raise(std::int32_t pid, std::uint64_t element) {
    SimDesktop::Application* app = desktop_.application(pid);
    if (!enabled_ || !app || app->refusesRaise) return false;
    const auto* w = desktop_.window(static_cast<std::uint32_t>(element));
    // An element is just a window number, so the owner is compared to keep one application from
    // raising another's window.
    if (!w || w->info.ownerPID != pid) return false;
    return desktop_.raiseWithinApplication(static_cast<std::uint32_t>(element));
}

}  // namespace kivrel
