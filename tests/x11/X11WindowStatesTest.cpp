// Windows in the states window managers give them: minimised, on another desktop,
// sticky, always on top, fullscreen, and with a modal dialog. What a selection offers and
// what comes forward must stay as users expect.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

// Adds helpers that ask the window manager for a change through EWMH messages and read the result
// back from window properties or the window list. A request only asks: the window manager acts on
// it later, so the tests wait until the new state can be read before they start the agent.
class X11WindowStatesTest : public DesktopFixture {
protected:
    /// Asks the window manager to add a state (_NET_WM_STATE) to a window, as a pager does.
    void addState(const std::string& title, xcb_atom_t state) {
        // The window must already be in the list, since infoOf's result is dereferenced. Returning
        // from here does not mean that the state is set; wait on hasState for that.
        xcb_ewmh_request_change_wm_state(x_->ewmh(), x_->screenNumber(), infoOf(title)->number,
                                         XCB_EWMH_WM_STATE_ADD, state, XCB_NONE,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        // xcb queues requests on the client side; without the flush this one could stay there
        // while the test waits for its effect.
        x_->flush();
    }
    /// The window's states as the window manager sets them.
    bool hasState(const std::string& title, xcb_atom_t state) {
        xcb_ewmh_get_atoms_reply_t states;
        // A false return also covers a window that has no _NET_WM_STATE property, which counts as
        // not having the state.
        if (!xcb_ewmh_get_wm_state_reply(x_->ewmh(),
                                         xcb_ewmh_get_wm_state(x_->ewmh(), infoOf(title)->number),
                                         &states, nullptr))
            return false;
        // The atoms lie in the reply's memory, so the search has to finish before the wipe frees
        // it.
        const bool has = std::find(states.atoms, states.atoms + states.atoms_len, state) !=
                         states.atoms + states.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&states);
        return has;
    }
    std::uint32_t currentDesktop() {
        // Desktops count from 0, and 0 is also what remains if the property can't be read.
        std::uint32_t desktop = 0;
        xcb_ewmh_get_current_desktop_reply(
            x_->ewmh(), xcb_ewmh_get_current_desktop(x_->ewmh(), x_->screenNumber()), &desktop,
            nullptr);
        return desktop;
    }
    // A failed wait only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test as well.
    void switchToDesktop(std::uint32_t desktop) {
        xcb_ewmh_request_change_current_desktop(x_->ewmh(), x_->screenNumber(), desktop,
                                                XCB_CURRENT_TIME);
        x_->flush();
        ASSERT_TRUE(waitFor([&] { return currentDesktop() == desktop; }));
    }
    /// Whether the window is on screen (the window list knows it either way).
    bool shown(const std::string& title) {
        for (const auto& e : windows_->allWindows())
            if (e.info.title == title) return e.info.onScreen;
        return false;
    }
    // A smaller index is nearer the front. A missing window gives -1, which would compare as in
    // front of everything, so callers check for that first.
    int frontToBackIndex(const std::string& title) {
        const auto list = windows_->copyWindowInfo(21, 0).value_or(std::vector<WindowInfo>{});
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].title == title) return static_cast<int>(i);
        return -1;
    }
};

TEST_P(X11WindowStatesTest, MinimisedWindowsAndWindowsOnOtherDesktopsAreNeverOffered) {
    addXterm("here", 60, 20, 100, 100);
    addXterm("minimised", 60, 20, 600, 100);
    addXterm("elsewhere", 60, 20, 600, 500);
    Process minimise({"xdotool", "windowminimize", std::to_string(infoOf("minimised")->number)});
    ASSERT_EQ(minimise.join(), 0);
    Process move(
        {"xdotool", "set_desktop_for_window", std::to_string(infoOf("elsewhere")->number), "1"});
    ASSERT_EQ(move.join(), 0);
    // xdotool's exit shows only that the requests were sent; the agent must not start before both
    // windows have left the screen.
    ASSERT_TRUE(waitFor([&] {
        return !infoOf("minimised")->onScreen && !infoOf("elsewhere")->onScreen;
    })) << describeWindows();
    bringToFront("here");
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("here"); })) << log();
    // The minimised window stood to the right and the other one to the right and below, so these
    // arrows would reach them if they were still offered.
    for (std::uint8_t arrow : {kRight, kDown, kSlash}) {
        tap(arrow);  // nothing else is offered: the selection stays
        EXPECT_TRUE(overlayOn("here")) << log();
    }
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "here" && !overlay(); })) << log();
    // Releasing must neither restore the minimised window nor switch to the other's desktop.
    EXPECT_FALSE(shown("minimised"));
    EXPECT_FALSE(shown("elsewhere"));
    EXPECT_EQ(currentDesktop(), 0u);
}

TEST_P(X11WindowStatesTest, AStickyWindowIsOfferedAndReleasingOnItKeepsTheDesktop) {
    addXterm("sticky", 60, 20, 100, 100);
    // On every desktop, as a pager asks for it.
    const xcb_window_t sticky = infoOf("sticky")->number;
    // 0xFFFFFFFF is the EWMH desktop number that means all desktops.
    xcb_ewmh_request_change_wm_desktop(x_->ewmh(), x_->screenNumber(), sticky, 0xFFFFFFFF,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    x_->flush();
    ASSERT_TRUE(waitFor([&] {
        std::uint32_t desktop = 0;
        return xcb_ewmh_get_wm_desktop_reply(
                   x_->ewmh(), xcb_ewmh_get_wm_desktop(x_->ewmh(), sticky), &desktop, nullptr) &&
               desktop == 0xFFFFFFFF;
    }));
    // The second window has to open on desktop 1, so that the sticky one, opened on desktop 0, is
    // its neighbour only by being sticky.
    ASSERT_NO_FATAL_FAILURE(switchToDesktop(1));
    addXterm("second", 60, 20, 700, 300);
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("second"); })) << log();
    // Command 3 is the left move; this checks the navigation rules on the current list before the
    // key is tapped.
    ASSERT_EQ(expectedAfter(3), "sticky");
    tap(kLeft);
    ASSERT_TRUE(waitFor([&] { return overlayOn("sticky"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "sticky" && !overlay(); })) << log();
    EXPECT_EQ(currentDesktop(), 1u);
}

TEST_P(X11WindowStatesTest, AnAlwaysOnTopWindowIsReachedThroughItsPileAndComesForward) {
    addXterm("under it", 100, 30, 100, 100);
    addXterm("on top", 40, 10, 300, 200);
    addState("on top", x_->ewmh()->_NET_WM_STATE_ABOVE);
    ASSERT_TRUE(waitFor([&] { return hasState("on top", x_->ewmh()->_NET_WM_STATE_ABOVE); }));
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    // The selection starts on the ordinary window; the one above it is in its pile.
    ASSERT_TRUE(waitFor([&] { return overlayOn("under it"); })) << log();
    // Command 4 is the under key's move, which stays within a pile, so the two windows must
    // overlap.
    ASSERT_EQ(expectedAfter(4), "on top");
    tap(kSlash);
    ASSERT_TRUE(waitFor([&] { return overlayOn("on top"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] {
        return activeTitle() == "on top" && frontTitle() == "on top" && !overlay();
    })) << log();
}

TEST_P(X11WindowStatesTest, AFullscreenWindowIsOutlinedWhole) {
    addXterm("beside", 40, 10, 900, 600);
    addXterm("full", 60, 20, 100, 100);
    addState("full", x_->ewmh()->_NET_WM_STATE_FULLSCREEN);
    // The outline is compared with the whole screen below, so the window must have reached that
    // size first.
    ASSERT_TRUE(waitFor([&] {
        return frameOf("full") == Rect{0, 0, 1440, 900};
    })) << describeWindows();
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("full"); })) << log();
    EXPECT_EQ(*overlay(), (Rect{0, 0, 1440, 900}));
    // Escape gives up the selection before the release, and the fullscreen window must keep the
    // focus.
    tap(kEscape);
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "full" && !overlay(); })) << log();
}

TEST_P(X11WindowStatesTest, ReleasingOnAModalDialogsParentLeavesTheDialogOnTop) {
    addXterm("other", 40, 10, 1000, 600);
    // The dialog takes the focus from its parent as it comes up.
    clients_["parent"] = Process({KIVREL_TEST_CLIENT, "parent", "100", "100", "600", "400",
                                  (folder_ / "parent.keys").string(), "--modal-dialog"});
    ASSERT_TRUE(waitFor([&] { return frameOf("parent").has_value() && frameOf("parent dialog"); }))
        << describeWindows();
    bringToFront("other");
    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("other"); })) << log();
    // Where the dialog is placed decides whether the left move meets it or its parent first, so
    // both are accepted.
    const std::string target = expectedAfter(3);
    ASSERT_TRUE(target == "parent" || target == "parent dialog") << describeWindows();
    tap(kLeft);
    ASSERT_TRUE(waitFor([&] { return overlayOn(target); })) << log();
    if (target == "parent dialog") {  // down its pile to the parent
        tap(kSlash);
        ASSERT_TRUE(waitFor([&] { return overlayOn("parent"); })) << log();
    }
    release();
    // A prefix match accepts "parent" and "parent dialog", as the focus may go to either.
    ASSERT_TRUE(waitFor([&] { return !overlay() && activeTitle().rfind("parent", 0) == 0; }))
        << log();
    ASSERT_TRUE(waitFor([&] {
        return frontToBackIndex("parent dialog") >= 0 &&
               frontToBackIndex("parent dialog") < frontToBackIndex("parent");
    })) << describeWindows();
}

// Picked by position: reordering kWindowManagers changes which window managers these tests run
// under.
const WindowManager kStateful[] = {kWindowManagers[0], kWindowManagers[4]};

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11WindowStatesTest, ::testing::ValuesIn(kStateful),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
