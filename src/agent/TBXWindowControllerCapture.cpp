// The debugging capture: what the screen showed and what the window list said.
#include "agent/TBXWindowController.h"
#include "model/WindowDump.h"

namespace kivrel {

void TBXWindowController::takeScreenshot() {
    takingScreenshot_ = true;
    const std::optional<std::vector<std::uint8_t>> png = services_.screenCapture.capturePNG();
    SavePanelResponse picture;
    {
        // Keys and timed calls wait while the panels are up.
        ModalMode modal(services_.runLoop);
        picture =
            services_.savePanels.runModal({localized("Save Kivrel Debugging Screenshot"), "png",
                                           services_.files.homeFolder(), "Kivrel_screenshot.png"});
    }
    if (picture.path && (!png || !services_.files.writeAtomically(*picture.path, *png)))
        beepIfEnabled();

    SavePanelResponse data;
    {
        ModalMode modal(services_.runLoop);
        data = services_.savePanels.runModal({localized("Save Kivrel Debugging Window Information"),
                                              "txt", picture.directory, "Kivrel_window_data.txt"});
    }
    if (data.path) {
        // Against the snapshot of this activation, not a new one.
        const auto list = services_.windowList.copyWindowInfo(kWindowListOptions, 0);
        const Value dump = WindowDump::dump(list.value_or(std::vector<WindowInfo>{}), windows_,
                                            services_.screens.mainScreenHeight());
        const std::string text = WindowDump::text(dump);
        if (!services_.files.writeAtomically(*data.path,
                                             std::vector<std::uint8_t>(text.begin(), text.end())))
            beepIfEnabled();
    }
    takingScreenshot_ = false;
}

}  // namespace kivrel
