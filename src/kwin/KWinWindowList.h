#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kwin/KWinRecords.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"

namespace kivrel {

/// The windows and screens of a KDE Plasma session, from the script's `ListWindows` and
/// `ListScreens` (see `KWinRecords` for the mapping): the windows asked once per turn of
/// the agent's event loop, the screens again only when the script says they changed. KWin's window
/// ids get numbers of the agent's, kept for the session. Windows of the agent's own that take no
/// part in a selection (its overlay) are left out.
class KWinWindowList : public WindowList, public Screens {
public:
    /// Asks the script a command; its answer (JSON), nothing when none came.
    using Ask = std::function<std::optional<std::string>(const std::string& command)>;
    using Exclude = std::function<bool(const WindowInfo&)>;

    KWinWindowList(Ask ask, KWinRecords::ScaleOf scaleOf, Exclude exclude)
        : ask_(std::move(ask)), scaleOf_(std::move(scaleOf)), exclude_(std::move(exclude)) {}

    std::optional<std::vector<WindowInfo>> copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) override;
    /// KWin's active window; 0 when the script did not say or it is none of the list's.
    std::uint32_t focusedWindow() override { return focused_; }

    float mainScreenHeight() override;
    std::vector<Rect> screenFrames() override;

    void newTurn() {
        records_.reset();
        windows_.reset();
    }
    /// The screens changed (or a new script came): they are asked again.
    void screensChanged() {
        newTurn();
        screens_.reset();
    }

    /// Every window of the current desktop, front to back; nothing when the script does
    /// not answer.
    std::optional<std::vector<WindowInfo>> allWindows();
    /// Every window as the script listed it this turn, the agent's own included.
    std::optional<std::vector<KWinWindowRecord>> records();
    /// The screens in KWin's order, with their scales.
    std::vector<ScaledScreen> screens();
    /// KWin's id of a window of the list; empty for none.
    std::string idOf(std::uint32_t number) const;

private:
    std::uint32_t numberOf(const std::string& id);

    Ask ask_;
    KWinRecords::ScaleOf scaleOf_;
    Exclude exclude_;
    std::uint32_t focused_ = 0;
    std::optional<std::vector<KWinWindowRecord>> records_;
    std::optional<std::vector<WindowInfo>> windows_;
    std::optional<std::vector<ScaledScreen>> screens_;
    std::map<std::string, std::uint32_t> numbers_;
    std::map<std::uint32_t, std::string> ids_;
};

}  // namespace kivrel
