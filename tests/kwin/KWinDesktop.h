#pragma once

// A headless KWin for tests: kwin_wayland with 1440x900 virtual outputs drawn without a
// GPU and an Xwayland beside it, in a throw-away home with a session bus of its own. The
// test plays the agent (ScriptAgent) and loads Kivrel's script through KWin's /Scripting,
// as the agent does (or, for the agent's own tests, a copy of the script under another
// name and bus name that lets the test see KWin's windows beside the agent). Windows are
// GTK 3 windows on Wayland and xterms on Xwayland; keys come through KWin's fake-input
// protocol (kwin_keys), screenshots through its ScreenShot2 interface.
//
// The installed kwin_wayland carries a file capability (cap_sys_resource) that a
// container's bounding set may lack, and then it cannot be started at all: the test
// runs a copy, which carries none. KWin only offers fake input to programs its desktop
// files name, unless KWIN_WAYLAND_NO_PERMISSION_CHECKS is set, as here (and screenshots
// only to them, unless KWIN_SCREENSHOT_NO_PERMISSION_CHECKS is). KWin starts the
// program given after its options once Wayland and Xwayland are up: a shell that writes
// both display names to a file, which is how the test knows KWin is ready.
// Waits look again after each D-Bus message the test receives, or when a watched file is
// written. The test is the subreaper of what the bus and KWin start, and ends it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "../common/FileWaits.h"
#include "../common/KeyTyper.h"
#include "../common/Process.h"
#include "ScriptAgent.h"

namespace kivrel::test {

namespace fs = std::filesystem;

/// One window as ListWindows answers it.
struct KWinWindow {
    QString id;
    int x = 0, y = 0, width = 0, height = 0;
    QString caption, resourceClass, desktopFileName;
    int pid = 0, desktop = 0, screen = 0;
    bool onCurrentDesktop = false, minimized = false, keepAbove = false, active = false;
};

/// Evdev key codes for kwin_keys.
enum EvdevKey : int {
    kEscape = 1,
    kCtrl = 29,
    kSlash = 53,
    kAlt = 56,
    kUp = 103,
    kLeft = 105,
    kRight = 106,
    kDown = 108
};

/// One screenshot: 0xRRGGBB a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    /// A pixel; black outside the picture.
    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    /// Under the overlay's blue tint or on its outline (the windows here are grey, white
    /// or black).
    bool tinted(int x, int y) const {
        const std::uint32_t p = at(x, y);
        const int r = (p >> 16) & 0xFF, b = p & 0xFF;
        return b > r + 20;
    }
};

class KWinDesktop : public ::testing::Test {
protected:
    static constexpr char kKWin[] = "/usr/bin/kwin_wayland";
    static constexpr char kScriptName[] = "kivrel";

    void SetUp() override {
        const bool ci = std::getenv("CI") && std::string(std::getenv("CI")) == "true";
        if (::access(kKWin, X_OK) != 0) {
            if (ci) FAIL() << "kwin_wayland is not installed (scripts/setup installs it)";
            GTEST_SKIP() << "kwin_wayland is not installed";
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        char pattern[] = "/tmp/kivrel-kwin-XXXXXX";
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
        // GTK would start an accessibility bus through the session bus.
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GDK_BACKEND", "wayland", 1);
        ASSERT_NO_FATAL_FAILURE(startSessionBus());
        ASSERT_NO_FATAL_FAILURE(beforeKWin());
        ASSERT_NO_FATAL_FAILURE(startKWin());
        ASSERT_NO_FATAL_FAILURE(startScript());
    }

    /// What the home holds before KWin starts (its settings).
    virtual void beforeKWin() {}
    /// The script the test speaks to: Kivrel's, under its own names.
    virtual void startScript() {
        ASSERT_NO_FATAL_FAILURE(serveAgent());
        ASSERT_NO_FATAL_FAILURE(loadScript());
    }

    void TearDown() override {
        if (agent_) {
            QDBusConnection bus("test");
            bus.unregisterObject(ScriptAgent::kPath);
            bus.unregisterService(service_);
        }
        QDBusConnection::disconnectFromBus("test");
        windows_.clear();
        kwin_.stop();
        sessionBus_.stop();
        endOrphans();
        agent_.reset();
        std::error_code ignored;
        if (!folder_.empty() && !HasFailure()) fs::remove_all(folder_, ignored);
    }

    // --- the desktop ---------------------------------------------------------------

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

    /// KWin, ready once the program it starts has written the display names.
    void startKWin() {
        const fs::path copy = folder_ / "kwin_wayland";
        fs::copy_file(kKWin, copy);
        const fs::path displays = folder_ / "displays";
        ::setenv("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1", 1);
        ::setenv("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS", "1", 1);
        kwin_ =
            Process({copy.string(), "--virtual", "--width", "1440", "--height", "900",
                     "--output-count", std::to_string(outputs_), "--xwayland", "--no-lockscreen",
                     // One argument, split by KWin as a shell would.
                     "sh -c 'echo \"$WAYLAND_DISPLAY $DISPLAY\" > " + displays.string() +
                         ".new && mv " + displays.string() + ".new " + displays.string() + "'"},
                    (folder_ / "kwin.log").string());
        ::unsetenv("KWIN_WAYLAND_NO_PERMISSION_CHECKS");
        ::unsetenv("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS");
        ASSERT_TRUE(waitForFile(
            displays, [](const std::string& t) { return !t.empty(); }, 30))
            << kwinLog();
        std::istringstream names(readFile(displays));
        std::string wayland, x11;
        names >> wayland >> x11;
        ASSERT_FALSE(wayland.empty() || x11.empty()) << readFile(displays);
        ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
        ::setenv("DISPLAY", x11.c_str(), 1);
    }

    std::string kwinLog() { return readFile(folder_ / "kwin.log"); }

    /// The test's connection, serving the agent's object under its name (or another).
    void serveAgent(const QString& service = ScriptAgent::kService) {
        static int argc = 1;
        static char program[] = "kivrel_kwin_tests";
        static char* argv[] = {program, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromStdString(address_), "test");
        ASSERT_TRUE(bus.isConnected());
        // Generations never handed out by an earlier agent of this bus: each fixture's
        // start at its own value, so a mix-up shows.
        agent_ = std::make_unique<ScriptAgent>(KIVREL_KWIN_INTERFACE, 100);
        ASSERT_TRUE(bus.registerVirtualObject(ScriptAgent::kPath, agent_.get()));
        service_ = service;
        ASSERT_TRUE(bus.registerService(service_));
    }

    static void endOrphans() {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string stat = readFile(entry.path() / "stat");
            // pid (command) state ppid ...; a command may hold spaces.
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos || close + 2 > stat.size()) continue;
            std::istringstream tail(stat.substr(close + 2));
            std::string state;
            pid_t parent = 0;
            tail >> state >> parent;
            if (parent != ::getpid()) continue;
            const pid_t child = std::stoi(name);
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
    }

    // --- D-Bus ---------------------------------------------------------------------

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QList<QVariant>& arguments = {}) {
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
        m.setArguments(arguments);
        return QDBusConnection("test").call(m, QDBus::Block, 10000);
    }

    QDBusMessage scripting(const QString& method, const QList<QVariant>& arguments = {}) {
        return call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method, arguments);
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

    // --- the script ----------------------------------------------------------------

    /// Loads and starts Kivrel's script as the agent does (or another file under another
    /// name), and waits for its Hello.
    void loadScript(const QString& file = KIVREL_KWIN_SCRIPT, const QString& name = kScriptName) {
        const std::size_t before = agent_->hellos.size();
        const QDBusMessage loaded = scripting("loadScript", {file, name});
        ASSERT_EQ(loaded.type(), QDBusMessage::ReplyMessage) << loaded.errorMessage().toStdString();
        ASSERT_GE(loaded.arguments().at(0).toInt(), 0) << "KWin did not load the script";
        ASSERT_EQ(scripting("start").type(), QDBusMessage::ReplyMessage);
        ASSERT_TRUE(waitFor([&] { return agent_->hellos.size() > before; })) << kwinLog();
    }

    bool unloadScript() {
        return scripting("unloadScript", {QString(kScriptName)}).arguments().value(0).toBool();
    }

    /// Sends a command to the script and waits for its answer, parsed.
    QJsonDocument command(const QString& name, const QJsonObject& arguments = {}) {
        const int sequence = agent_->send(
            name, arguments.isEmpty()
                      ? QString()
                      : QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
        if (!waitFor([&] { return agent_->answers.count(sequence) > 0; })) {
            ADD_FAILURE() << name.toStdString() << " was not answered" << kwinLog();
            return {};
        }
        return QJsonDocument::fromJson(agent_->answers.at(sequence).toUtf8());
    }

    std::vector<KWinWindow> windows() {
        std::vector<KWinWindow> all;
        for (const QJsonValue& value : command("ListWindows").array()) {
            const QJsonObject o = value.toObject();
            all.push_back({o["id"].toString(), o["x"].toInt(), o["y"].toInt(), o["width"].toInt(),
                           o["height"].toInt(), o["caption"].toString(),
                           o["resourceClass"].toString(), o["desktopFileName"].toString(),
                           o["pid"].toInt(), o["desktop"].toInt(), o["screen"].toInt(),
                           o["onCurrentDesktop"].toBool(), o["minimized"].toBool(),
                           o["keepAbove"].toBool(), o["active"].toBool()});
        }
        return all;
    }

    std::optional<KWinWindow> windowCaptioned(const QString& caption) {
        for (const KWinWindow& w : windows())
            if (w.caption == caption) return w;
        return std::nullopt;
    }

    std::vector<QString> captionsFrontToBack() {
        std::vector<QString> captions;
        for (const KWinWindow& w : windows()) captions.push_back(w.caption);
        return captions;
    }

    // --- windows -------------------------------------------------------------------

    /// Waits until the script lists a window of this caption, asking again whenever it
    /// says the windows changed.
    bool waitForWindow(const std::string& caption) {
        for (;;) {
            const int changes = agent_->windowsChanged;
            if (windowCaptioned(QString::fromStdString(caption))) return true;
            if (!waitFor([&] { return agent_->windowsChanged > changes; })) return false;
        }
    }

    /// A GTK 3 window on Wayland; answers the size of its frame as GTK laid it out.
    std::pair<int, int> addGtkWindow(const std::string& title, int width, int height) {
        const fs::path out = folder_ / (title + ".out");
        windows_[title] = Process({"/usr/bin/python3", KIVREL_KWIN_GTK_WINDOW, title,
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

    /// An xterm on Xwayland at this position (80 columns, 20 rows).
    void addXterm(const std::string& title, int x, int y) {
        windows_[title] =
            Process({"xterm", "-fa", "Mono", "-fs", "10", "-T", title, "-geometry",
                     "80x20+" + std::to_string(x) + "+" + std::to_string(y), "-e", "sleep", "600"},
                    (folder_ / (title + ".out")).string());
        ASSERT_TRUE(waitForWindow(title)) << readFile(folder_ / (title + ".out"));
    }

    /// The window's rectangle as the X server has it (xwininfo): x, y, width, height.
    std::tuple<int, int, int, int> xGeometry(const std::string& title) {
        const fs::path out = folder_ / "xwininfo.out";
        fs::remove(out);
        EXPECT_EQ(Process({"xwininfo", "-name", title}, out.string()).join(), 0) << readFile(out);
        std::map<std::string, int> values;
        std::istringstream lines(readFile(out));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string key = line.substr(0, colon);
            key.erase(0, key.find_first_not_of(' '));
            try {
                values[key] = std::stoi(line.substr(colon + 1));
            } catch (const std::exception&) {
            }
        }
        return {values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
                values["Height"]};
    }

    pid_t pidOf(const std::string& title) { return windows_.at(title).pid(); }

    // --- keys ----------------------------------------------------------------------

    /// Types the chords, one after the other: each one's keys pressed in order and let go
    /// in reverse, through KWin's fake input; back once KWin has handled them all. One run
    /// of kwin_keys (one fake device) for all: a device added at once after another went
    /// lost its chord here (KWin 5.27 with Xwayland).
    void chords(const std::vector<std::vector<int>>& all) {
        std::vector<std::string> command{KIVREL_KWIN_KEYS};
        for (const std::vector<int>& codes : all) {
            for (int code : codes) command.push_back("+" + std::to_string(code));
            for (auto it = codes.rbegin(); it != codes.rend(); ++it)
                command.push_back("-" + std::to_string(*it));
        }
        const fs::path out = folder_ / "keys.out";
        ASSERT_EQ(Process(command, out.string()).join(), 0) << readFile(out);
    }

    /// The names of the shortcuts kglobalaccel holds for KWin's component that are ours.
    std::vector<QString> ourShortcuts() {
        const QDBusMessage reply = call("org.kde.kglobalaccel", "/component/kwin",
                                        "org.kde.kglobalaccel.Component", "shortcutNames");
        std::vector<QString> ours;
        for (const QString& name : reply.arguments().value(0).toStringList())
            if (name.startsWith("Kivrel: ")) ours.push_back(name);
        std::sort(ours.begin(), ours.end());
        return ours;
    }

    /// The workspace as KWin draws it (ScreenShot2's CaptureWorkspace).
    Picture screenshot() {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
        QDBusMessage m =
            QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                           "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
        m << QVariantMap{} << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
        const QDBusMessage reply = QDBusConnection("test").call(m, QDBus::Block, 10000);
        ::close(pipe[1]);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ::close(pipe[0]);
            ADD_FAILURE() << "no screenshot: " << reply.errorMessage().toStdString();
            return {};
        }
        const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        const int width = results["width"].toInt(), height = results["height"].toInt();
        const int stride = results["stride"].toInt();
        const auto format = static_cast<QImage::Format>(results["format"].toInt());
        // KWin answers once it has drawn the next frame, then writes the picture (the
        // message's copy of the pipe's end keeps it open here: no end of file).
        const std::size_t size = static_cast<std::size_t>(stride) * height;
        std::string data;
        char buffer[65536];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (data.size() < size) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{pipe[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                ADD_FAILURE() << "KWin wrote no screenshot in time";
                break;
            }
            const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipe[0]);
        if (width <= 0 || data.size() < size) return {};
        const QImage image =
            QImage(reinterpret_cast<const uchar*>(data.data()), width, height, stride, format)
                .convertToFormat(QImage::Format_RGB32);
        Picture p;
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p.pixels[static_cast<std::size_t>(y) * width + x] = image.pixel(x, y) & 0xFFFFFF;
        return p;
    }

    fs::path folder_;
    /// How many virtual outputs KWin lays out side by side.
    int outputs_ = 1;
    QString service_;
    std::string address_;
    Process sessionBus_, kwin_;
    std::map<std::string, Process> windows_;
    std::unique_ptr<ScriptAgent> agent_;
};

}  // namespace kivrel::test
