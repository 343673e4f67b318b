#include "sim/SimProcesses.h"

#include "sim/SimImage.h"

namespace kivrel {

bool SimProcesses::exists(std::int32_t pid) {
    SimDesktop::Application* app = desktop_.application(pid);
    return app && app->running;
}

bool SimProcesses::setFrontProcess(std::int32_t pid, bool frontWindowOnly) {
    return desktop_.bringApplicationForward(pid, frontWindowOnly);
}

std::shared_ptr<const PlatformImage> SimProcesses::applicationIcon(std::int32_t pid) {
    SimDesktop::Application* app = desktop_.application(pid);
    if (!app || !app->running || !app->bundleFound) return nullptr;
    return std::make_shared<SimImage>(app->hasIcon ? "icon of " + app->name
                                                   : "generic application icon");
}

}  // namespace kivrel
