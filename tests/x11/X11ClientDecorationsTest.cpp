// Windows that draw their own decorations (GTK's header bars) keep an invisible shadow
// around them under a compositing window manager and name it in _GTK_FRAME_EXTENTS.
// The visible window is the window: the outline goes around it, and a window in its
// shadow is not in its pile.
#include "DesktopFixture.h"

namespace kivrel::test {
namespace {

using X11ClientDecorationsTest = DesktopFixture;

/// The window's rectangle as the X server has it (top-left origin) and the shadow it
/// names: left, right, top, bottom.
struct RawWindow {
    Rect geometry;
    std::uint32_t shadow[4] = {0, 0, 0, 0};
};

TEST_P(X11ClientDecorationsTest, TheOutlineAndThePileLeaveTheShadowOut) {
    // zenity is a GTK 3 program; GTK_CSD=1 makes it draw its own title bar, as programs
    // with header bars do.
    addProgram("gtk", {"env", "GTK_CSD=1", "zenity", "--info", "--title=gtk", "--text=Visible",
                       "--width=420", "--height=240"});
    const WindowInfo gtk = *infoOf("gtk");
    RawWindow raw;
    {
        XcbReply<xcb_get_geometry_reply_t> g(
            xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), gtk.number), nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            x_->get(), xcb_translate_coordinates(x_->get(), gtk.number, x_->root(), 0, 0),
            nullptr));
        XcbReply<xcb_get_property_reply_t> shadow(xcb_get_property_reply(
            x_->get(),
            xcb_get_property(x_->get(), 0, gtk.number, x_->atom("_GTK_FRAME_EXTENTS"),
                             XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        ASSERT_TRUE(g && at && shadow);
        ASSERT_EQ(xcb_get_property_value_length(shadow.get()), 16)
            << "GTK drew no shadow: is the compositor on?";
        std::memcpy(raw.shadow, xcb_get_property_value(shadow.get()), 16);
        raw.geometry = {static_cast<float>(at->dst_x), static_cast<float>(at->dst_y),
                        static_cast<float>(g->width), static_cast<float>(g->height)};
    }
    ASSERT_GT(raw.shadow[1], 10u) << "a shadow of a few pixels at the least";
    const Rect visible{raw.geometry.x + static_cast<float>(raw.shadow[0]),
                       raw.geometry.y + static_cast<float>(raw.shadow[2]),
                       raw.geometry.width - static_cast<float>(raw.shadow[0] + raw.shadow[1]),
                       raw.geometry.height - static_cast<float>(raw.shadow[2] + raw.shadow[3])};
    EXPECT_EQ(gtk.bounds, visible);

    // An xterm beside the visible window, inside its shadow on the right.
    const int x = static_cast<int>(visible.x + visible.width) + 8;
    addXterm("beside", 40, 10, x, static_cast<int>(visible.y) + 20);
    const Rect beside = *frameOf("beside");
    ASSERT_LT(beside.x, raw.geometry.x + raw.geometry.width) << "the xterm is in the shadow";
    bringToFront("gtk");

    FilePreferences settings;
    TBXWindowArray model(WindowServices{*windows_, *screens_, settings});
    model.setAllowedWindowTypes(21);
    model.getWindows();
    EXPECT_FALSE(TBXWindowArray::stackContainsWindowWithID(model.stackOfWindow(gtk.number),
                                                           infoOf("beside")->number));

    ASSERT_NO_FATAL_FAILURE(startAgent());
    activate();
    ASSERT_TRUE(waitFor([&] { return overlayOn("gtk"); })) << log();
    ASSERT_EQ(expectedAfter(1), "beside");
    tap(kRight);
    ASSERT_TRUE(waitFor([&] { return overlayOn("beside"); })) << log();
    release();
    EXPECT_TRUE(waitFor([&] { return activeTitle() == "beside" && !overlay(); })) << log();
}

const WindowManager kCompositing[] = {{"xfwm4_compositing", {"xfwm4", "--compositor=on"}, true}};

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11ClientDecorationsTest,
                         ::testing::ValuesIn(kCompositing),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kivrel::test
