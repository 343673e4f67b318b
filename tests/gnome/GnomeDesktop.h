#pragma once

// A headless GNOME Shell for tests: one 1440x900 virtual monitor drawn without a GPU,
// Kivrel's extension installed in a throw-away home and enabled before the shell starts,
// foot and GTK 3 windows, keys through mutter's RemoteDesktop.
//
// The shell finds /run/systemd/seats and then wants logind on a system bus; there is
// none here. So each test runs in a mount namespace of its own (tmpfs over /run/systemd
// and /run/dbus) with a system bus of its own that activates nothing, and a session bus
// of its own. The test is the subreaper of everything the buses start, and ends it.
// Waits look again after each D-Bus message the test receives.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "../common/FileWaits.h"
#include "../common/Process.h"

namespace kivrel::test {

namespace fs = std::filesystem;

/// What the test's connections heard: the signals of org.kivrel.Shell1 and the bus's
/// NameOwnerChanged.
class HeardSignals : public QObject {
    Q_OBJECT
public:
    std::vector<QDBusMessage> messages;

    std::size_t count(const QString& member) const {
        return std::count_if(messages.begin(), messages.end(),
                             [&](const QDBusMessage& m) { return m.member() == member; });
    }

public slots:
    void record(const QDBusMessage& message) { messages.push_back(message); }
};

/// One window as ListWindows reports it.
struct ShellWindow {
    quint64 id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    QString title, wmClass, appId;
    uint pid = 0;
    int workspace = 0, monitor = 0;
    bool minimized = false, onCurrentWorkspace = false, above = false;
};

/// Evdev key codes for RemoteDesktop (the shell's key codes are these plus 8).
enum EvdevKey : uint { kCtrl = 29, kShift = 42, kAlt = 56, kLeft = 105, kRight = 106 };

class GnomeDesktop : public ::testing::Test {
protected:
    static constexpr char kService[] = "org.kivrel.Shell";
    static constexpr char kPath[] = "/org/kivrel/Shell";
    static constexpr char kInterface[] = "org.kivrel.Shell1";

    void SetUp() override {
        const bool ci = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
        if (::access("/usr/bin/gnome-shell", X_OK) != 0) {
            if (ci) FAIL() << "gnome-shell is not installed (scripts/setup installs it)";
            GTEST_SKIP() << "gnome-shell is not installed";
        }
        // A private mount namespace needs root (CI's runs are root).
        if (::getuid() != 0) {
            if (ci) FAIL() << "the GNOME tests need root for a mount namespace of their own";
            GTEST_SKIP() << "the GNOME tests need root for a mount namespace of their own";
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        char pattern[] = "/tmp/kivrel-gnome-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        for (const char* sub : {"home", "config", "data", "cache", "state", "runtime"})
            fs::create_directories(folder_ / sub);
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder_ / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
        for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "I3SOCK",
                                     "XDG_SESSION_ID", "XDG_CURRENT_DESKTOP", "KIVREL_BACKEND"})
            ::unsetenv(variable);
        ASSERT_NO_FATAL_FAILURE(startSystemBus());
        ASSERT_NO_FATAL_FAILURE(startSessionBus());
        ASSERT_NO_FATAL_FAILURE(installExtensions());
        ASSERT_NO_FATAL_FAILURE(startShell());
    }

    void TearDown() override {
        if (session_) QDBusConnection::disconnectFromBus(*session_);
        for (const QString& name : clients_) QDBusConnection::disconnectFromBus(name);
        windows_.clear();
        shell_.stop();
        sessionBus_.stop();
        systemBus_.stop();
        endOrphans();
        std::error_code ignored;
        if (!folder_.empty() && !HasFailure()) fs::remove_all(folder_, ignored);
    }

    // --- the desktop ---------------------------------------------------------------

    /// A system bus in a mount namespace of the test's own, with no services to start.
    void startSystemBus() {
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
            << std::strerror(errno);
        for (const char* folder : {"/run/systemd", "/run/dbus"}) {
            fs::create_directories(folder);
            ASSERT_EQ(::mount("tmpfs", folder, "tmpfs", 0, "mode=0755"), 0)
                << folder << ": " << std::strerror(errno);
        }
        const fs::path config = folder_ / "system-bus.conf";
        std::ofstream(config)
            << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
        systemBus_ =
            Process({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile"},
                    (folder_ / "system-bus.log").string());
        ASSERT_TRUE(waitForFile("/run/dbus/system_bus_socket", [](const std::string&) {
            return fs::exists("/run/dbus/system_bus_socket");
        })) << readFile(folder_ / "system-bus.log");
    }

    void startSessionBus() {
        const fs::path addressFile = folder_ / "bus";
        sessionBus_ = Process({"dbus-daemon", "--session", "--nofork", "--print-address=1"},
                              addressFile.string());
        ASSERT_TRUE(waitForFile(
            addressFile, [](const std::string& t) { return t.find('\n') != std::string::npos; }));
        const std::string address = readFile(addressFile);
        address_ = address.substr(0, address.find('\n'));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }

    /// Kivrel's extension and the tests' own (which turns on the shell's unsafe mode, for
    /// org.gnome.Shell.Eval), in the home's extension folder, enabled in its settings;
    /// two fixed workspaces.
    void installExtensions() {
        const fs::path extensions = folder_ / "data/gnome-shell/extensions";
        const fs::path ours = extensions / "kivrel@kivrel.org";
        fs::create_directories(extensions);
        fs::copy(KIVREL_GNOME_EXTENSION, ours, fs::copy_options::recursive);
        fs::copy(KIVREL_GNOME_TEST_EXTENSION, extensions / "kivrel-test@kivrel.org",
                 fs::copy_options::recursive);
        ASSERT_EQ(run({"glib-compile-schemas", (ours / "schemas").string()}), 0);
        ASSERT_EQ(run({"gsettings", "set", "org.gnome.shell", "enabled-extensions",
                       "['kivrel@kivrel.org', 'kivrel-test@kivrel.org']"}),
                  0);
        // A key held while the test reads the screen does not repeat.
        ASSERT_EQ(
            run({"gsettings", "set", "org.gnome.desktop.peripherals.keyboard", "repeat", "false"}),
            0);
        // Two workspaces from the start: GNOME's dynamic ones add the empty one after a
        // window only at a later frame, and Ctrl+Alt+Right would have nowhere to go.
        ASSERT_EQ(run({"gsettings", "set", "org.gnome.mutter", "dynamic-workspaces", "false"}), 0);
        ASSERT_EQ(
            run({"gsettings", "set", "org.gnome.desktop.wm.preferences", "num-workspaces", "2"}),
            0);
    }

    /// The shell, ready once our extension's name is on the bus; the overview it opens
    /// at start closed.
    void startShell() {
        std::vector<std::string> command{"gnome-shell", "--headless", "--wayland", "--no-x11"};
        for (const std::string& monitor : monitors_)
            command.insert(command.end(), {"--virtual-monitor", monitor});
        shell_ = Process(command, (folder_ / "shell.log").string());
        ASSERT_EQ(run({"gdbus", "wait", "--session", "--timeout", "30", kService}), 0)
            << "the shell did not serve " << kService << ": " << shellLog();
        ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
        session_ = connect("test");
        const QDBusMessage closed = call(message(
            "org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
            {"org.gnome.Shell", "OverviewActive", QVariant::fromValue(QDBusVariant(false))}));
        ASSERT_EQ(closed.type(), QDBusMessage::ReplyMessage) << closed.errorMessage().toStdString();
    }

    std::string shellLog() { return readFile(folder_ / "shell.log"); }

    /// The screen as the shell shows it (org.gnome.Shell.Screenshot, which the tests'
    /// unsafe mode lets them call), in the stage's pixels.
    QImage screenshot() {
        const fs::path file = folder_ / ("screen-" + std::to_string(++screenshots_) + ".png");
        const QDBusMessage reply =
            call(message("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                         "org.gnome.Shell.Screenshot", "Screenshot",
                         {false, false, QString::fromStdString(file.string())}));
        EXPECT_TRUE(reply.arguments().value(0).toBool())
            << reply.errorMessage().toStdString() << shellLog();
        return QImage(QString::fromStdString(file.string()));
    }

    /// The overlay's actors on the stage that show ("outline X Y W H", "panel X Y W H"),
    /// in stacking order; none when nothing of Kivrel's is on the stage.
    std::vector<std::string> overlayActors() {
        const std::string json = eval(
            "const Main = imports.ui.main;"
            "const group = Main.uiGroup.get_children().find(a => a.name === 'kivrel-overlay');"
            "group ? group.get_children().filter(a => a.opacity > 0).map(a => {"
            "    const [x, y] = a.get_transformed_position();"
            "    const name = a.name.replace('kivrel-', '');"
            "    return `${name} ${Math.round(x)} ${Math.round(y)} ${a.width} ${a.height}`;"
            "}) : []");
        std::vector<std::string> actors;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
        EXPECT_TRUE(document.isArray()) << json;
        for (const QJsonValue& actor : document.array())
            actors.push_back(actor.toString().toStdString());
        return actors;
    }

    int run(const std::vector<std::string>& command) {
        return Process(command, (folder_ / "commands.log").string()).join();
    }

    /// Ends what the buses started and left to the test (it is their subreaper).
    static void endOrphans() {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::istringstream stat(readFile(entry.path() / "stat"));
            std::string pid, command, state;
            pid_t parent = 0;
            // pid (command) state ppid ...; a command may hold spaces.
            std::getline(stat, pid, ' ');
            std::string rest((std::istreambuf_iterator<char>(stat)), {});
            // A process that ended meanwhile has no stat to read.
            if (rest.rfind(')') == std::string::npos || rest.rfind(')') + 2 > rest.size()) continue;
            std::istringstream tail(rest.substr(rest.rfind(')') + 2));
            tail >> state >> parent;
            if (parent != ::getpid()) continue;
            const pid_t child = std::stoi(pid);
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
    }

    // --- D-Bus ---------------------------------------------------------------------

    /// A connection of its own to the session bus, as another program would have.
    std::optional<QString> connect(const QString& name) {
        static int argc = 1;
        static char program[] = "kivrel_gnome_tests";
        static char* argv[] = {program, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromStdString(address_), name);
        if (!connection.isConnected()) return std::nullopt;
        for (const char* member : {"ChordPressed", "Key"})
            connection.connect(QString(), kPath, kInterface, member, &heard_,
                               SLOT(record(QDBusMessage)));
        connection.connect("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameOwnerChanged", &heard_, SLOT(record(QDBusMessage)));
        if (name != "test") clients_.push_back(name);
        return name;
    }

    static QDBusMessage message(const QString& service, const QString& path,
                                const QString& interface, const QString& method,
                                const QList<QVariant>& arguments = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(arguments);
        return m;
    }

    /// A call of ours on the test's connection, or on another client's.
    QDBusMessage call(const QDBusMessage& m, const QString& on = "test") {
        return QDBusConnection(on).call(m, QDBus::Block, 10000);
    }
    QDBusMessage kivrel(const QString& method, const QList<QVariant>& arguments = {},
                        const QString& on = "test") {
        return call(message(kService, kPath, kInterface, method, arguments), on);
    }

    /// Waits until the condition holds, looking again after each message received.
    bool waitFor(const std::function<bool()>& condition, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                            static_cast<int>(left.count()));
        }
        return true;
    }

    std::vector<ShellWindow> windows() {
        const QDBusMessage reply = kivrel("ListWindows");
        std::vector<ShellWindow> all;
        if (reply.type() != QDBusMessage::ReplyMessage) return all;
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            ShellWindow w;
            list.beginStructure();
            list >> w.id >> w.x >> w.y >> w.width >> w.height >> w.title >> w.wmClass >> w.appId >>
                w.pid >> w.workspace >> w.monitor >> w.minimized >> w.onCurrentWorkspace >> w.above;
            list.endStructure();
            all.push_back(w);
        }
        list.endArray();
        return all;
    }

    std::optional<ShellWindow> windowTitled(const QString& title) {
        for (const ShellWindow& w : windows())
            if (w.title == title) return w;
        return std::nullopt;
    }

    std::vector<QString> titlesFrontToBack() {
        std::vector<QString> titles;
        for (const ShellWindow& w : windows()) titles.push_back(w.title);
        return titles;
    }

    /// Runs JavaScript in the shell (the tests' extension turned its unsafe mode on).
    std::string eval(const std::string& script) {
        const QDBusMessage reply =
            call(message("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                         {QString::fromStdString(script)}));
        if (reply.type() != QDBusMessage::ReplyMessage || !reply.arguments().at(0).toBool())
            return "failed: " + reply.errorMessage().toStdString() +
                   reply.arguments().value(1).toString().toStdString();
        return reply.arguments().at(1).toString().toStdString();
    }

    // --- windows -------------------------------------------------------------------

    /// A foot terminal of this size in pixels (its own title bar included).
    void addFoot(const std::string& title, int width, int height) {
        windows_[title] =
            Process({"foot", "-T", title, "-w",
                     std::to_string(width) + "x" + std::to_string(height), "sh", "-c", "sleep 600"},
                    (folder_ / (title + ".out")).string());
        ASSERT_TRUE(waitForWindow(title)) << readFile(folder_ / (title + ".out"));
    }

    /// A GTK 3 window with a header bar; answers the size of its frame as GTK lays it
    /// out: the content's size, plus the header bar's height.
    std::pair<int, int> addGtkWindow(const std::string& title, int width, int height) {
        const fs::path out = folder_ / (title + ".out");
        windows_[title] = Process({"/usr/bin/python3", KIVREL_GNOME_GTK_WINDOW, title,
                                   std::to_string(width), std::to_string(height)},
                                  out.string());
        std::pair<int, int> size{0, 0};
        EXPECT_TRUE(waitForFile(out, [&](const std::string& text) {
            const std::size_t at = text.find("frame ");
            if (at == std::string::npos || text.find('\n', at) == std::string::npos) return false;
            std::istringstream(text.substr(at + 6)) >> size.first >> size.second;
            return true;
        })) << readFile(out);
        EXPECT_TRUE(waitForWindow(title)) << readFile(out);
        return size;
    }

    /// Waits until the shell lists a window of this title, looking again whenever its
    /// window tracker says the windows changed.
    bool waitForWindow(const std::string& title) {
        QDBusConnection("test").connect("", "/org/gnome/Shell/Introspect",
                                        "org.gnome.Shell.Introspect", "WindowsChanged", &heard_,
                                        SLOT(record(QDBusMessage)));
        return waitFor([&] { return windowTitled(QString::fromStdString(title)).has_value(); });
    }

    /// Moves the window's frame (its visible part) to this place once GNOME has shown it
    /// (it places a window when it shows it), and waits until it is there.
    void place(const std::string& title, int x, int y) {
        QDBusConnection("test").connect("", "/org/kivrel/Test", "org.kivrel.Test", "Placed",
                                        &heard_, SLOT(record(QDBusMessage)));
        const std::size_t before = heard_.count("Placed");
        ASSERT_EQ(
            eval("const {Gio, GLib} = imports.gi;"
                 "const w = global.get_window_actors().map(a => a.meta_window)"
                 "    .find(w => w.get_title() === '" +
                 title +
                 "');"
                 "const place = () => {"
                 "    w.move_frame(true, " +
                 std::to_string(x) + ", " + std::to_string(y) +
                 ");"
                 "    Gio.DBus.session.emit_signal(null, '/org/kivrel/Test', 'org.kivrel.Test',"
                 "        'Placed', null);"
                 "};"
                 "if (w.get_compositor_private().visible) place();"
                 "else { const id = w.connect('shown', () => { w.disconnect(id); place(); }); }"),
            "");
        ASSERT_TRUE(waitFor([&] { return heard_.count("Placed") > before; }));
    }

    pid_t pidOf(const std::string& title) { return windows_.at(title).pid(); }

    // --- keys ----------------------------------------------------------------------

    /// A RemoteDesktop session of mutter's, started: keys typed through it.
    void startKeys() {
        const QDBusMessage reply =
            call(message("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                         "org.gnome.Mutter.RemoteDesktop", "CreateSession"));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        keySession_ = reply.arguments().at(0).value<QDBusObjectPath>().path();
        ASSERT_EQ(call(keyMessage("Start", {})).type(), QDBusMessage::ReplyMessage);
        // The first key event of a session is dropped: a throw-away Shift goes first.
        ASSERT_NO_FATAL_FAILURE(chord({kShift}));
    }

    QDBusMessage keyMessage(const QString& method, const QList<QVariant>& arguments) {
        return message("org.gnome.Mutter.RemoteDesktop", keySession_,
                       "org.gnome.Mutter.RemoteDesktop.Session", method, arguments);
    }

    /// Presses (or lets go of) the keys in order.
    void keys(std::initializer_list<uint> codes, bool pressed) {
        for (uint code : codes)
            ASSERT_EQ(call(keyMessage("NotifyKeyboardKeycode", {code, pressed})).type(),
                      QDBusMessage::ReplyMessage);
    }
    /// The modifiers and the key pressed, then all let go.
    void chord(std::initializer_list<uint> codes) {
        keys(codes, true);
        std::vector<uint> reversed(codes);
        std::reverse(reversed.begin(), reversed.end());
        for (uint code : reversed) keys({code}, false);
    }

    /// Waits until the shell has handled every key sent before: takes the keyboard,
    /// taps Shift and waits for its release to come back (keys are handled in order).
    void syncKeys() {
        ASSERT_TRUE(kivrel("BeginKeyboard").arguments().value(0).toBool());
        const std::size_t before = heard_.messages.size();
        ASSERT_NO_FATAL_FAILURE(chord({kShift}));
        ASSERT_TRUE(waitFor([&] {
            return std::any_of(heard_.messages.begin() + before, heard_.messages.end(),
                               [](const QDBusMessage& m) {
                                   return m.member() == "Key" && m.arguments().at(0) == 50u &&
                                          !m.arguments().at(3).toBool();
                               });
        }));
        EXPECT_EQ(kivrel("EndKeyboard").type(), QDBusMessage::ReplyMessage);
    }

    /// Disables or enables Kivrel's extension as the Extensions application does, and
    /// waits until its bus name has gone or come back.
    void setExtensionEnabled(bool enabled) {
        const std::size_t before = heard_.messages.size();
        const QDBusMessage reply =
            call(message("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Extensions",
                         enabled ? "EnableExtension" : "DisableExtension", {"kivrel@kivrel.org"}));
        ASSERT_TRUE(reply.arguments().value(0).toBool()) << reply.errorMessage().toStdString();
        ASSERT_TRUE(waitFor([&] {
            return std::any_of(heard_.messages.begin() + before, heard_.messages.end(),
                               [&](const QDBusMessage& m) {
                                   return m.member() == "NameOwnerChanged" &&
                                          m.arguments().at(0) == kService &&
                                          m.arguments().at(2).toString().isEmpty() != enabled;
                               });
        })) << shellLog();
    }

    fs::path folder_;
    std::string address_;
    Process systemBus_, sessionBus_, shell_;
    std::map<std::string, Process> windows_;
    std::optional<QString> session_;
    std::vector<QString> clients_;
    QString keySession_;
    HeardSignals heard_;
    /// The virtual monitors the shell starts with (set before SetUp).
    std::vector<std::string> monitors_{"1440x900"};
    int screenshots_ = 0;
};

}  // namespace kivrel::test
