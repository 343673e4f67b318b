#pragma once

#include <unordered_map>
#include <vector>

#include "platform/WindowList.h"
#include "x11/XcbConnection.h"

namespace kivrel {

/// The window list of an X11 desktop. With an EWMH window manager: its managed
/// windows in the server's stacking order (front to back), with the frame the window manager
/// draws around each and without the invisible shadow that windows drawing their own
/// decorations keep around them (_GTK_FRAME_EXTENTS), titles, process identifiers, the application
/// name from WM_CLASS and a layer from the window's type and state. Without one: the mapped
/// top-level windows of the window tree. All requests for all windows are sent before
/// any reply is read.
class X11WindowList : public WindowList {
public:
    /// Layers given to windows by their type and state.
    static constexpr std::int32_t kNormalLayer = 0;
    static constexpr std::int32_t kFloatingLayer = 3;
    static constexpr std::int32_t kDockLayer = 20;
    static constexpr std::int32_t kMenuLayer = 101;

    struct Entry {
        WindowInfo info;
        bool desktopElement = false;
    };

    explicit X11WindowList(XcbConnection& connection) : x_(connection) {}

    /// The process number that stands for a window whose process is unknown: the
    /// window's number, negated. X window numbers stay below 2^29, so it fits.
    static std::int32_t windowAsApplication(std::uint32_t window) {
        return -static_cast<std::int32_t>(window);
    }
    /// The window a number of `windowAsApplication` stands for; 0 for a real process.
    static std::uint32_t windowOfApplication(std::int32_t pid) {
        return pid < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(pid)) : 0;
    }

    std::optional<std::vector<WindowInfo>> copyWindowInfo(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) override;
    /// _NET_ACTIVE_WINDOW as it was when the latest stacking order was read.
    std::uint32_t focusedWindow() override { return focused_; }

    /// Every top-level window the list knows, front to back, on screen or not.
    std::vector<Entry> allWindows();
    /// The windows of one process (or the window a `windowAsApplication` number stands
    /// for), front to back, on screen or not. Only their process is asked of the
    /// others, so it costs about one request a window instead of ten.
    std::vector<Entry> windowsOfProcess(std::int32_t pid);

private:
    /// The stacking order read once a turn of the event loop.
    std::vector<xcb_window_t> stackingFrontToBack(bool& managed);
    std::vector<xcb_window_t> readStacking(bool& managed);
    std::vector<xcb_window_t> childrenOfRoot(xcb_query_tree_cookie_t cookie);
    std::vector<xcb_window_t> managedClients();
    /// Puts the clients (bottom to top) in the order in which the server stacks the
    /// root's children that hold them.
    void orderByServerStacking(std::vector<xcb_window_t>& clients,
                               const std::vector<xcb_window_t>& rootChildren);
    /// The windows' entries, in their order (windows gone are left out). Entries read
    /// earlier in the same turn of the event loop are not asked again.
    std::vector<Entry> describe(const std::vector<xcb_window_t>& windows, bool managed);
    std::vector<Entry> describeNow(const std::vector<xcb_window_t>& windows, bool managed);
    /// Asks the server for the processes of the windows that name none.
    void completeProcesses(std::vector<Entry>& entries);

    /// The atom of the client-side shadow's extents, interned at the first snapshot.
    xcb_atom_t gtkFrameExtents();

    XcbConnection& x_;
    xcb_atom_t gtkFrameExtents_ = XCB_ATOM_NONE;
    xcb_window_t focused_ = XCB_NONE;
    // What was read in the connection's current turn (see `XcbConnection::turn`).
    std::uint64_t stackingTurn_ = 0;
    std::vector<xcb_window_t> stacking_;
    bool stackingManaged_ = false;
    std::uint64_t describedTurn_ = 0;
    std::unordered_map<xcb_window_t, std::optional<Entry>> described_;
    /// The process each window names (_NET_WM_PID; 0: none), kept across turns.
    std::unordered_map<xcb_window_t, std::uint32_t> namedPids_;
    /// The root's child that holds each managed client, as last found.
    std::unordered_map<xcb_window_t, xcb_window_t> frames_;
};

}  // namespace kivrel
