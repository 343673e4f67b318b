// Kivrel's GNOME Shell extension on a real headless shell, through its D-Bus interface
// (org.kivrel.Shell1) as the agent will use it.

#include <QStringList>

#include "GnomeDesktop.h"

namespace kivrel::test {
namespace {

// Calls the extension's D-Bus methods on a live shell and checks both what they answer and what
// the desktop does afterwards. Method replies come back directly, while signals gather in heard_,
// which the tests wait on with waitFor, count and read back. The tests that type call startKeys()
// before they send a key. To show that something did not happen, a test first makes a call whose
// answer, or syncKeys(), comes after the event in question, and only then looks.
struct Frame {
    QString title;
    int x, y, width, height;
    QString wmClass, appId;
};

// The whole list is compared after each activation, so order, frames and identities are checked
// together. Terminal comes first and again last: whichever window started in front, the second and
// third steps each raise one from behind the other.
TEST_F(GnomeDesktop, ListsWindowsFrontToBackWithTheirVisibleFramesAndActivateBringsOneForward) {
    ASSERT_NO_FATAL_FAILURE(addFoot("terminal", 600, 400));
    // The size is taken from the helper because the header bar makes the window taller than the
    // 300 asked for; the expected frame below uses what it returns.
    const auto [gtkWidth, gtkHeight] = addGtkWindow("headerbar", 400, 300);
    // GTK's own layout: the content's width, its height plus the header bar's.
    ASSERT_EQ(gtkWidth, 400);
    ASSERT_GT(gtkHeight, 300);
    // Terminal spans x 100 to 700 (100 + 600), which is where headerbar begins, so the two frames
    // touch without overlapping.
    ASSERT_NO_FATAL_FAILURE(place("terminal", 100, 80));
    ASSERT_NO_FATAL_FAILURE(place("headerbar", 700, 300));

    const Frame terminal{"terminal", 100, 80, 600, 400, "foot", ""};
    // GTK 3 names its Wayland toplevel after the program; the application id comes apart.
    const Frame headerbar{
        "headerbar", 700, 300, gtkWidth, gtkHeight, "gtk_window.py", "org.kivrel.TestWindow"};
    struct Step {
        QString activate;
        std::vector<Frame> frontToBack;
    };
    for (const Step& step : std::vector<Step>{{"terminal", {terminal, headerbar}},
                                              {"headerbar", {headerbar, terminal}},
                                              {"terminal", {terminal, headerbar}}}) {
        SCOPED_TRACE(("activate " + step.activate).toStdString());
        const QDBusMessage reply =
            kivrel("Activate", {QVariant::fromValue(windowTitled(step.activate)->id)});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.arguments().at(0).toBool());
        const std::vector<ShellWindow> all = windows();
        // Fatal, because the loop below indexes frontToBack by the position in the shell's list.
        // It also catches a window that the test did not open.
        ASSERT_EQ(all.size(), step.frontToBack.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            const ShellWindow& w = all[i];
            const Frame& e = step.frontToBack[i];
            EXPECT_EQ(w.title, e.title) << i;
            EXPECT_EQ(std::tuple(w.x, w.y, w.width, w.height),
                      std::tuple(e.x, e.y, e.width, e.height))
                << e.title.toStdString();
            EXPECT_EQ(w.wmClass, e.wmClass);
            EXPECT_EQ(w.appId, e.appId);
            EXPECT_EQ(w.pid, static_cast<uint>(pidOf(e.title.toStdString())));
            EXPECT_EQ(
                std::tuple(w.workspace, w.monitor, w.minimized, w.onCurrentWorkspace, w.above),
                std::tuple(0, 0, false, true, false));
        }
    }
    // The cast matters: QtDBus sends a quint64 as an unsigned 64-bit value, while a plain 1 would
    // travel as a signed 32-bit one.
    const QDBusMessage unknown = kivrel("Activate", {QVariant::fromValue(quint64(1))});
    EXPECT_FALSE(unknown.arguments().value(0).toBool());

    const QDBusMessage monitors = kivrel("ListMonitors");
    ASSERT_EQ(monitors.type(), QDBusMessage::ReplyMessage);
    // An array of structures arrives as a QDBusArgument to be unpacked by hand. It must be const:
    // on a non-const one, beginStructure() and its like pick the overloads that write instead of
    // read.
    const QDBusArgument list = monitors.arguments().at(0).value<QDBusArgument>();
    std::vector<std::tuple<int, int, int, int, double, bool>> all;
    list.beginArray();
    while (!list.atEnd()) {
        std::tuple<int, int, int, int, double, bool> m;
        list.beginStructure();
        // Values are taken in the order they were sent, so the tuple's types have to follow the
        // reply's: four integers, a double, a boolean.
        list >> std::get<0>(m) >> std::get<1>(m) >> std::get<2>(m) >> std::get<3>(m) >>
            std::get<4>(m) >> std::get<5>(m);
        list.endStructure();
        all.push_back(m);
    }
    list.endArray();
    EXPECT_EQ(all, (decltype(all){{0, 0, 1440, 900, 1.0, true}}));

    // The standard Get call wraps its result in a variant, hence the QDBusVariant to unwrap before
    // the number can be read.
    const QDBusMessage version = call(message(kService, kPath, "org.freedesktop.DBus.Properties",
                                              "Get", {QString(kInterface), QString("Version")}));
    EXPECT_EQ(version.arguments().value(0).value<QDBusVariant>().variant().toUInt(), 1u);
}

TEST_F(GnomeDesktop, BoundChordsReachTheCallerAndGnomesWorkspaceSwitchStaysQuiet) {
    ASSERT_NO_FATAL_FAILURE(addFoot("terminal", 600, 400));
    ASSERT_NO_FATAL_FAILURE(startKeys());
    // The reply lists the accelerators that could not be bound, in the order given: one has an
    // unknown modifier, the other no key. The two good ones before them are bound all the same.
    const QDBusMessage reply =
        kivrel("SetChords",
               {QStringList{"<Control><Alt>Left", "<Control><Alt>Right", "<Bogus>x", "<Control>"}});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().at(0).toStringList(), (QStringList{"<Bogus>x", "<Control>"}));

    struct Case {
        std::initializer_list<uint> keys;
        QString accelerator;
    };
    // GNOME binds both to switching workspaces; the terminal's stays the current one.
    for (const Case& c : {Case{{kCtrl, kAlt, kRight}, "<Control><Alt>Right"},
                          Case{{kCtrl, kAlt, kLeft}, "<Control><Alt>Left"},
                          Case{{kCtrl, kAlt, kRight}, "<Control><Alt>Right"}}) {
        SCOPED_TRACE(c.accelerator.toStdString());
        // heard_ keeps the signals of earlier rounds, so the count is taken before the keys go out
        // and the wait is for one more.
        const std::size_t before = heard_.count("ChordPressed");
        ASSERT_NO_FATAL_FAILURE(chord(c.keys));
        ASSERT_TRUE(waitFor([&] { return heard_.count("ChordPressed") > before; }));
        // Argument 0 is the accelerator as it was passed to SetChords, argument 1 the modifier
        // mask. The mask is tested with & 12, so that other bits set in it do not matter.
        const QList<QVariant> arguments = heard_.messages.back().arguments();
        EXPECT_EQ(arguments.at(0).toString(), c.accelerator);
        // Clutter's Control (1 << 2) and Mod1 (1 << 3) held.
        EXPECT_EQ(arguments.at(1).toUInt() & 12u, 12u);
        EXPECT_TRUE(windowTitled("terminal")->onCurrentWorkspace);
    }
}

TEST_F(GnomeDesktop, TheTakenKeyboardSendsEveryKeyUpToTheModifiersRelease) {
    ASSERT_NO_FATAL_FAILURE(startKeys());
    ASSERT_EQ(kivrel("SetChords", {QStringList{"<Control><Alt>Right"}}).type(),
              QDBusMessage::ReplyMessage);
    // As the agent does: the chord starts a selection, which takes the keyboard while
    // the modifiers are still held.
    ASSERT_NO_FATAL_FAILURE(keys({kCtrl, kAlt, kRight}, true));
    // The chord must be heard before BeginKeyboard is called. Its key press is then already spent
    // on the chord, which is why the first Key expected below is a release without a press.
    ASSERT_TRUE(waitFor([&] { return heard_.count("ChordPressed") == 1; }));
    const QDBusMessage begun = kivrel("BeginKeyboard");
    ASSERT_EQ(begun.type(), QDBusMessage::ReplyMessage) << begun.errorMessage().toStdString();
    ASSERT_TRUE(begun.arguments().at(0).toBool());
    ASSERT_NO_FATAL_FAILURE(keys({kRight}, false));
    ASSERT_NO_FATAL_FAILURE(keys({kLeft}, true));
    // Alt goes before Control so that the masks tell them apart. Each event carries the modifiers
    // held just before it: Alt's own release still shows 12 (4 + 8), Control's then shows 4.
    ASSERT_NO_FATAL_FAILURE(keys({kLeft, kAlt, kCtrl}, false));

    // One Key signal, its fields in the order of the signal's arguments. For example, evdev's 106
    // for the right arrow arrives as keycode 114.
    struct Key {
        uint keycode, keysym, modifiers;
        bool pressed;
        bool operator==(const Key&) const = default;
    };
    // Key codes are evdev's plus 8; Control is 1 << 2 and Alt (Mod1) 1 << 3 in the mask.
    const std::vector<Key> expected{{114, 0xff53, 12, false},
                                    {113, 0xff51, 12, true},
                                    {113, 0xff51, 12, false},
                                    {64, 0xffe9, 12, false},
                                    {37, 0xffe3, 4, false}};
    // Waiting for at least this many lets surplus signals through to the exact count below, which
    // reports them.
    ASSERT_TRUE(waitFor([&] { return heard_.count("Key") >= expected.size(); }))
        << heard_.count("Key") << " keys heard";
    std::vector<Key> heard;
    for (const QDBusMessage& m : heard_.messages)
        if (m.member() == "Key")
            heard.push_back({m.arguments().at(0).toUInt(), m.arguments().at(1).toUInt(),
                             m.arguments().at(2).toUInt(), m.arguments().at(3).toBool()});
    EXPECT_EQ(heard.size(), expected.size());
    // The size check above does not stop the test, so the shorter length bounds the loop and the
    // events that did arrive are still compared.
    for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i)
        EXPECT_TRUE(heard[i] == expected[i])
            << i << ": keycode " << heard[i].keycode << " keysym " << std::hex << heard[i].keysym
            << " modifiers " << heard[i].modifiers << " pressed " << heard[i].pressed;
    EXPECT_EQ(kivrel("EndKeyboard").type(), QDBusMessage::ReplyMessage);
}

// A second bus connection plays the agent, so that it can vanish without EndKeyboard while the
// test's own connection goes on listening.
TEST_F(GnomeDesktop, ChordsAndTheKeyboardGoWhenTheCallerLeaves) {
    ASSERT_NO_FATAL_FAILURE(addFoot("terminal", 600, 400));
    ASSERT_NO_FATAL_FAILURE(startKeys());
    ASSERT_TRUE(connect("agent"));
    // The unique name is saved now, since it is needed to recognise the departure later. Only the
    // string is kept: a QDBusConnection object held here would keep the connection open past
    // disconnectFromBus.
    const QString agent = QDBusConnection("agent").baseService();
    ASSERT_EQ(kivrel("SetChords", {QStringList{"<Control><Alt>Right"}}, "agent").type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(kivrel("BeginKeyboard", {}, "agent").arguments().value(0).toBool());

    QDBusConnection::disconnectFromBus("agent");
    // NameOwnerChanged carries the name, its old owner and its new one; an empty new owner means
    // that the name has left the bus.
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(heard_.messages.begin(), heard_.messages.end(), [&](const auto& m) {
            return m.member() == "NameOwnerChanged" && m.arguments().at(0).toString() == agent &&
                   m.arguments().at(2).toString().isEmpty();
        });
    }));
    // The shell hears the name go before it answers a call made after: once this is
    // answered, the extension has taken the chord and the keyboard away.
    ASSERT_EQ(kivrel("ListMonitors").type(), QDBusMessage::ReplyMessage);

    // With the agent's chord and keyboard gone, GNOME switches workspaces again.
    ASSERT_NO_FATAL_FAILURE(chord({kCtrl, kAlt, kRight}));
    // Without this wait, a count of zero could merely mean that the chord had not been handled
    // yet.
    ASSERT_NO_FATAL_FAILURE(syncKeys());
    EXPECT_EQ(heard_.count("ChordPressed"), 0u);
    EXPECT_FALSE(windowTitled("terminal")->onCurrentWorkspace);
}

// The extension is disabled while a chord is bound and the keyboard is taken, so both have to be
// undone by the disabling itself.
TEST_F(GnomeDesktop, DisableTakesAwayWhatEnableAndTheCallsAdded) {
    ASSERT_NO_FATAL_FAILURE(addFoot("terminal", 600, 400));
    ASSERT_NO_FATAL_FAILURE(startKeys());
    ASSERT_EQ(kivrel("SetChords", {QStringList{"<Control><Alt>Right"}}).type(),
              QDBusMessage::ReplyMessage);
    ASSERT_TRUE(kivrel("BeginKeyboard").arguments().value(0).toBool());

    ASSERT_NO_FATAL_FAILURE(setExtensionEnabled(false));
    ASSERT_NO_FATAL_FAILURE(chord({kCtrl, kAlt, kRight}));
    // Enabled again, the extension serves as before (nothing of the first run stayed
    // bound to clash with it); the switch above came before the keys it now hears.
    ASSERT_NO_FATAL_FAILURE(setExtensionEnabled(true));
    ASSERT_NO_FATAL_FAILURE(syncKeys());
    EXPECT_EQ(heard_.count("ChordPressed"), 0u);
    EXPECT_FALSE(windowTitled("terminal")->onCurrentWorkspace);
    // Mutter refuses a binding of a name it still holds.
    const QDBusMessage again = kivrel("SetChords", {QStringList{"<Control><Alt>Right"}});
    // An empty list means that nothing was refused, so the chord could be bound a second time.
    EXPECT_EQ(again.arguments().value(0).toStringList(), QStringList{});
}

}  // namespace
}  // namespace kivrel::test
