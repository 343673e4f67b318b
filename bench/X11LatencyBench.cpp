// How quickly the installed agent answers on a real X server (Xvfb, openbox in its
// default configuration, two windows):
//   - a key press during a selection until the overlay has moved and been painted
//     (its ConfigureNotify, then the first damage to it), p50 and p99;
//   - letting go of the modifiers until the window manager names the selection active,
//     against a bare _NET_ACTIVE_WINDOW request for the same window (medians, ratio).
//
//   kivrel_bench_x11_latency [ROUNDS]
//
// With --peers, side by side in interleaved rounds on the same desktop (five windows):
//   - Kivrel: the second activation modifier down until its overlay is mapped;
//   - alttab (Debian's alttab, started with Super+Tab, which openbox leaves free): Tab
//     down with Super held until its window is mapped;
//   - a bare _NET_ACTIVE_WINDOW until the window is active, and Kivrel's release until
//     the selection is active;
// each as p50 / p90 / p99 / max, and the ratios.
//
//   kivrel_bench_x11_latency --peers [ROUNDS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "x11/XcbConnection.h"

extern char** environ;

namespace kivrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Raw keycodes, passed to the server as they are; which key each one means depends on the server's
// keyboard map.
constexpr std::uint8_t kControl = 37, kAlt = 64, kRight = 114, kSuper = 133, kTab = 23;

// Takes the strings by value because posix_spawnp wants writable char pointers, which point into
// argv until the call returns. The child inherits the current environment, so setUp must set
// DISPLAY, HOME and the bus address before it starts the programs that need them.
pid_t spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!std::getenv("KIVREL_BENCH_DEBUG"))
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits up to 5 s (200 tries of 25 ms) for another process to write a line, opening the file anew
// each time. Gives an empty string when none comes.
std::string firstLine(const fs::path& file) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(file);
        std::string line;
        // getline also succeeds on text without a newline, but then sets the end-of-file flag;
        // good() rejects such a half-written line, for instance the first digit of a longer
        // display number.
        if (std::getline(in, line) && !line.empty() && in.good()) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return {};
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts its own copy, so the caller's samples keep their order. The index is p times the count,
// rounded down and held to the last element: of 100 samples p50 is index 50 and p99 index 99, the
// largest; of 20, p99 is index 19. No samples give 0.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.empty()
               ? 0
               : values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Owns a private desktop session and measures on it. Requests, queries and fake keys go out over
// x_, while events are awaited on watch_ alone. A waitFor callback can therefore query the server
// without disturbing the event queue it is being fed from.
class Bench {
public:
    // Both connections close while the server still runs. The processes then stop in reverse order
    // of their start, so the agent goes before the window manager, the bus and Xvfb, and the
    // folder is removed after they have been waited for.
    ~Bench() {
        if (watch_) xcb_disconnect(watch_);
        x_.reset();
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
            ::kill(*it, SIGTERM);
            ::waitpid(*it, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The order matters: each step relies on the environment, server, bus or window manager that
    // the steps before it set up. On failure it prints the reason and returns false, and the
    // destructor clears up what was started.
    bool setUp() {
        char pattern[] = "/tmp/kivrel-latency-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        for (const char* sub : {"home", "config", "runtime"}) fs::create_directories(folder_ / sub);
        // The XDG base directory specification wants the runtime folder open to its owner only.
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        ::setenv("HOME", (folder_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);

        // Opened without close-on-exec, so that Xvfb inherits the descriptor under the same
        // number. Xvfb picks a free display and writes its number there, and firstLine reads it
        // back through the path. The bus address below travels the same way.
        const int fd = ::open((folder_ / "display").c_str(), O_RDWR | O_CREAT, 0600);
        pids_.push_back(spawn({"Xvfb", "-displayfd", std::to_string(fd), "-screen", "0",
                               "1440x900x24", "-nolisten", "tcp"}));
        ::setenv("DISPLAY", (":" + firstLine(folder_ / "display")).c_str(), 1);
        ::close(fd);
        const int busFd = ::open((folder_ / "bus").c_str(), O_RDWR | O_CREAT, 0600);
        pids_.push_back(spawn(
            {"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(busFd)}));
        ::setenv("DBUS_SESSION_BUS_ADDRESS", firstLine(folder_ / "bus").c_str(), 1);
        ::close(busFd);

        std::string error;
        // Xvfb may not accept connections at once, so this tries for about 5 s; error keeps the
        // text of the last attempt.
        for (int i = 0; i < 100 && !(x_ = XcbConnection::open(error)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!x_) return fail(error);
        pids_.push_back(spawn({"openbox"}));
        for (int i = 0; i < 100 && !x_->hasEwmhWindowManager(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::seconds(1));  // it names itself before it manages

        watch_ = xcb_connect(nullptr, nullptr);
        // On the root window, the first mask brings map, unmap, move and destroy events of its
        // direct children, which the overlay is. The second brings changes of root properties,
        // among them _NET_ACTIVE_WINDOW.
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(watch_, x_->root(), XCB_CW_EVENT_MASK, &mask);
        // The DAMAGE extension requires a client to negotiate the version before its other
        // requests; the answer itself is not needed.
        xcb_discard_reply(watch_, xcb_damage_query_version(watch_, 1, 1).sequence);
        // The server assigns extension event numbers at run time, so a damage event is recognised
        // by this base plus XCB_DAMAGE_NOTIFY.
        damageBase_ = xcb_get_extension_data(watch_, &xcb_damage_id)->first_event;

        left_ = addWindow("left", 100, 150);
        right_ = addWindow("right", 800, 150);
        // Proves that activation requests work before anything is measured, and leaves a known
        // window active.
        if (!activate(left_)) return fail("the window manager does not activate windows");

        const fs::path macos =
            folder_ /
            "PreferencePanes/Kivrel.prefPane/Contents/Resources/KivrelAgent.app/Contents/MacOS";
        fs::create_directories(macos);
        fs::copy_file(KIVREL_AGENT_BINARY, macos / "KivrelAgent");
        // Not a first start: no tutorial, whose windows would take part in the selections.
        const pid_t seen = spawn({KIVREL_DEFAULTS_TOOL, "write", "org.kivrel.Kivrel",
                                  "tutorialWasClosed", "-bool", "true"});
        ::waitpid(seen, nullptr, 0);
        if (std::getenv("KIVREL_BENCH_DEBUG")) {
            // The agent's diagnostic lines on standard error.
            const pid_t write = spawn(
                {KIVREL_DEFAULTS_TOOL, "write", "org.kivrel.Kivrel", "Debug", "-bool", "true"});
            ::waitpid(write, nullptr, 0);
            ::setenv("KIVREL_LOG_STDERR", "1", 1);
        }
        // Recorded before the wait for its bus name, so that the agent is also stopped when that
        // wait fails.
        pids_.push_back(spawn({(macos / "KivrelAgent").string()}));
        const pid_t wait =
            spawn({"gdbus", "wait", "--session", "--timeout", "20", "org.kivrel.KivrelAgent"});
        // gdbus wait exits with 0 once the name has an owner and with another status when its 20 s
        // run out.
        int status = 0;
        ::waitpid(wait, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return fail("the agent did not come up");
        return true;
    }

    /// Key press during a selection until the overlay has moved and been painted.
    std::vector<double> keyToPaint(int rounds) {
        std::vector<double> times;
        // Pressing both modifiers opens the selection, which stays open for all the rounds; they
        // are released only after the last one.
        key(kControl, true);
        key(kAlt, true);
        const xcb_window_t overlay = waitForOverlay();
        if (!overlay) return times;
        const xcb_damage_damage_t damage = xcb_generate_id(watch_);
        // Raw reporting sends an event for every damaged rectangle. The other levels hold back
        // further events until the damage is subtracted, which is not done here, so later rounds
        // could wait in vain.
        xcb_damage_create(watch_, damage, overlay, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(watch_);
        // Drops what the overlay's appearance set off, so that the first round cannot end on an
        // old event.
        drain();
        for (int i = 0; i < rounds; ++i) {
            const auto start = Clock::now();
            key(kRight, true);
            bool moved = false, painted = false;
            waitFor([&](const xcb_generic_event_t* e) {
                // The top bit only marks events sent by another client, so it is masked off before
                // comparing.
                const std::uint8_t type = e->response_type & 0x7F;
                if (type == XCB_CONFIGURE_NOTIFY &&
                    reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window == overlay)
                    moved = true;
                // Damage counts only after the move. In the sequence damage, configure, damage,
                // the round ends at the third event.
                if (moved && type == damageBase_ + XCB_DAMAGE_NOTIFY) painted = true;
                return painted;
            });
            key(kRight, false);
            // A round without a repaint within the 5 s of waitFor ends the series, so fewer times
            // than rounds may come back.
            if (!painted) break;
            times.push_back(milliseconds(Clock::now() - start));
            std::this_thread::sleep_for(
                std::chrono::milliseconds(100));  // the animation-free move is done
            drain();
        }
        xcb_damage_destroy(watch_, damage);
        key(kAlt, false);
        key(kControl, false);
        return times;
    }

    /// Letting go of the modifiers until the selected window (another than the one that
    /// was active) is active.
    std::vector<double> releaseToActive(int rounds) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) {
            // Remembered so that the end of the round can be told by a different window being
            // active, whichever one the arrow key selected.
            const xcb_window_t before = active();
            key(kControl, true);
            key(kAlt, true);
            if (!waitForOverlay()) break;
            key(kRight, true);
            key(kRight, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            drain();
            const auto start = Clock::now();
            // Letting go of one modifier is enough to end the selection; Control follows after the
            // measurement.
            key(kAlt, false);
            // The window is asked for first, in case the change is already done. After that each
            // property event prompts a new query, since root properties other than the active
            // window change too.
            const bool changed =
                active() != before || waitFor([&](const xcb_generic_event_t* e) {
                    return (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && active() != before;
                });
            if (changed) times.push_back(milliseconds(Clock::now() - start));
            key(kControl, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        return times;
    }

    /// Three more windows (five in all) and alttab with Super+Tab.
    bool setUpPeers() {
        addWindow("third", 300, 450);
        addWindow("fourth", 900, 450);
        addWindow("fifth", 600, 300);
        // The modifier and key given here have to match kSuper and kTab, which alttabActivation
        // presses.
        pids_.push_back(spawn({"alttab", "-w", "1", "-mk", "Super_L", "-kk", "Tab"}));
        std::this_thread::sleep_for(std::chrono::seconds(1));  // it grabs its keys
        drain();
        return true;
    }

    /// Kivrel: the second activation modifier down until the overlay is mapped, then one
    /// arrow and the release until the window it selected is active.
    std::optional<std::pair<double, double>> kivrelSelection() {
        const xcb_window_t before = active();
        key(kControl, true);
        // Gives the agent time to take in Control, so that only the second modifier is timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        drain();
        auto start = Clock::now();
        key(kAlt, true);
        const xcb_window_t overlay = waitForOverlay();
        const double shown = milliseconds(Clock::now() - start);
        key(kRight, true);
        key(kRight, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        drain();
        start = Clock::now();
        key(kAlt, false);
        const bool changed =
            active() != before || waitFor([&](const xcb_generic_event_t* e) {
                return (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && active() != before;
            });
        const double released = milliseconds(Clock::now() - start);
        key(kControl, false);
        settle();
        // Checked only here, after the keys are up and things have settled, so that a failed round
        // leaves no key held down for the alttab round that follows.
        if (!overlay || !changed) return std::nullopt;
        return std::pair{shown, released};
    }

    /// A bare _NET_ACTIVE_WINDOW request for another window until it is active.
    std::optional<double> bareSwitch() {
        // Picks a window that is not active, so there is a real switch to time. If one of the
        // three extra windows is active, the target is left_.
        const xcb_window_t target = active() == left_ ? right_ : left_;
        drain();
        const auto start = Clock::now();
        xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), target,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_NONE);
        x_->flush();
        if (!waitForActive(target)) return std::nullopt;
        const double took = milliseconds(Clock::now() - start);
        settle();
        return took;
    }

    /// alttab: Tab down with Super held until its window is mapped; then let go.
    std::optional<double> alttabActivation() {
        key(kSuper, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        drain();
        const auto start = Clock::now();
        key(kTab, true);
        xcb_window_t shown = XCB_NONE;
        // Other windows may be mapped meanwhile, so the class is checked. That query is a round
        // trip and counts in the measured time.
        waitFor([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_MAP_NOTIFY) return false;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (classOf(map->window) == "alttab") shown = map->window;
            return shown != XCB_NONE;
        });
        const double took = milliseconds(Clock::now() - start);
        key(kTab, false);
        key(kSuper, false);
        // alttab's window has to be gone before the next round starts. If it never appeared, this
        // returns at once.
        waitForUnmap(shown);
        settle();
        if (!shown) return std::nullopt;
        return took;
    }

    /// A bare _NET_ACTIVE_WINDOW request until the window manager names the window active.
    std::vector<double> bareActivation(int rounds) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i) {
            // The two windows take turns, since each successful round makes the other one the next
            // target. Rounds that time out are left out of the result.
            const xcb_window_t target = active() == left_ ? right_ : left_;
            drain();
            const auto start = Clock::now();
            xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), target,
                                                  XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                                  XCB_CURRENT_TIME, XCB_NONE);
            x_->flush();
            if (waitForActive(target)) times.push_back(milliseconds(Clock::now() - start));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return times;
    }

private:
    /// Lets the window manager and the programs finish what the last round set off.
    void settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Events left over from this round could otherwise satisfy the next round's wait.
        drain();
    }

    void waitForUnmap(xcb_window_t window) {
        if (!window) return;
        waitFor([&](const xcb_generic_event_t* e) {
            const std::uint8_t type = e->response_type & 0x7F;
            // Either event will do, whether the program hides its window or destroys it. After 5 s
            // the caller goes on regardless.
            return (type == XCB_UNMAP_NOTIFY &&
                    reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window == window) ||
                   (type == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == window);
        });
    }

    /// The program part of a window's WM_CLASS.
    std::string classOf(xcb_window_t window) {
        // A window can vanish between its map event and this query; the failed reply then gives an
        // empty name, which matches nothing.
        xcb_icccm_get_wm_class_reply_t wmClass;
        if (!xcb_icccm_get_wm_class_reply(x_->get(), xcb_icccm_get_wm_class(x_->get(), window),
                                          &wmClass, nullptr))
            return "";
        // Copied before the wipe, which frees the memory the reply points into.
        std::string name = wmClass.instance_name ? wmClass.instance_name : "";
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        return name;
    }

    bool fail(const std::string& why) {
        std::fprintf(stderr, "kivrel_bench_x11_latency: %s\n", why.c_str());
        return false;
    }

    xcb_window_t addWindow(const char* title, std::int16_t x, std::int16_t y) {
        xcb_connection_t* c = x_->get();
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t values[] = {x_->screen()->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x_->root(), x, y, 500, 400, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, x_->screen()->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        // Name and process id are set before mapping, so they are there when the window manager
        // first looks at the window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x_->ewmh()->_NET_WM_NAME,
                            x_->ewmh()->UTF8_STRING, 8,
                            static_cast<std::uint32_t>(std::strlen(title)), title);
        const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x_->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL,
                            32, 1, &pid);
        xcb_map_window(c, w);
        x_->flush();
        // Leaves the window manager time to take over the window before the next step.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return w;
    }

    // XTEST input passes through the server like real key presses, key grabs included. The flush
    // matters for timing: without it the event could sit in the client's buffer while the clock
    // runs.
    void key(std::uint8_t keycode, bool down) {
        xcb_test_fake_input(x_->get(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        x_->flush();
    }

    // Gives XCB_NONE when the query fails. Each call is a round trip to the server, also when made
    // from inside a wait.
    xcb_window_t active() {
        xcb_window_t window = XCB_NONE;
        xcb_ewmh_get_active_window_reply(x_->ewmh(),
                                         xcb_ewmh_get_active_window(x_->ewmh(), x_->screenNumber()),
                                         &window, nullptr);
        return window;
    }

    bool activate(xcb_window_t window) {
        xcb_ewmh_request_change_active_window(x_->ewmh(), x_->screenNumber(), window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME,
                                              XCB_NONE);
        x_->flush();
        return waitForActive(window);
    }

    bool waitForActive(xcb_window_t window) {
        // A window that is already active brings no further property event, so the state is
        // checked before waiting.
        return active() == window || waitFor([&](const xcb_generic_event_t* e) {
                   return (e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && active() == window;
               });
    }

    /// The overlay once it is mapped: the window named "Kivrel overlay" that bypasses
    /// the window manager.
    xcb_window_t waitForOverlay() {
        xcb_window_t overlay = XCB_NONE;
        waitFor([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7F) != XCB_MAP_NOTIFY) return false;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            // The flag is tested first, so that the name is fetched from the server only for
            // windows that bypass the window manager.
            if (map->override_redirect && nameOf(map->window) == "Kivrel overlay")
                overlay = map->window;
            return overlay != XCB_NONE;
        });
        return overlay;
    }

    std::string nameOf(xcb_window_t window) {
        std::string name;
        xcb_ewmh_get_utf8_strings_reply_t text;
        if (xcb_ewmh_get_wm_name_reply(x_->ewmh(), xcb_ewmh_get_wm_name(x_->ewmh(), window), &text,
                                       nullptr)) {
            // The text comes with a length and no terminating zero, and it belongs to the reply,
            // so it is copied before the wipe.
            name.assign(text.strings, text.strings_len);
            xcb_ewmh_get_utf8_strings_reply_wipe(&text);
        }
        return name;
    }

    /// Hands the watcher's events to `done` until it answers true; false after 5 s.
    bool waitFor(const std::function<bool(const xcb_generic_event_t*)>& done) {
        const auto end = Clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Everything xcb already holds is handled before sleeping: poll sees only the socket
            // and would miss events that an earlier read moved into xcb's queue. Events behind the
            // one that ends the wait stay queued for the next wait or drain.
            while (xcb_generic_event_t* e = xcb_poll_for_event(watch_)) {
                const bool finished = done(e);
                std::free(e);
                if (finished) return true;
            }
            // Worked out anew on each pass, so that unrelated events cannot stretch the wait
            // beyond its deadline.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(watch_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left));
        }
    }

    // Empties what has arrived so far; events still on their way will be seen by the next wait.
    // The flush sends off any requests buffered on the watcher's connection.
    void drain() {
        xcb_flush(watch_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(watch_)) std::free(e);
    }

    fs::path folder_;
    std::vector<pid_t> pids_;
    std::unique_ptr<XcbConnection> x_;
    xcb_connection_t* watch_ = nullptr;
    std::uint8_t damageBase_ = 0;
    xcb_window_t left_ = XCB_NONE, right_ = XCB_NONE;
};

}  // namespace
}  // namespace kivrel

namespace kivrel {
namespace {

// The count in brackets shows how many rounds succeeded. Up to 100 samples, p99 and max are the
// same value.
std::string spread(std::vector<double> v) {
    char text[128];
    std::snprintf(text, sizeof text, "p50 %6.2f  p90 %6.2f  p99 %6.2f  max %6.2f ms (%zu)",
                  percentile(v, 0.5), percentile(v, 0.9), percentile(v, 0.99),
                  v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()), v.size());
    return text;
}

/// Kivrel and alttab side by side, a round of each in turn, then the releases.
int comparePeers(Bench& bench, int rounds) {
    if (!bench.setUpPeers()) return 1;
    std::vector<double> kivrel, alttab, release, bare;
    // Taking turns spreads changes in the machine's load over all the programs. A failed round
    // adds nothing to its list, so the counts may differ.
    for (int i = 0; i < rounds; ++i) {
        if (auto t = bench.kivrelSelection()) {
            kivrel.push_back(t->first);
            release.push_back(t->second);
        }
        if (auto t = bench.alttabActivation()) alttab.push_back(*t);
        if (auto t = bench.bareSwitch()) bare.push_back(*t);
    }
    std::printf("Kivrel: modifier down to overlay mapped     %s\n", spread(kivrel).c_str());
    std::printf("alttab: trigger down to its window mapped   %s\n", spread(alttab).c_str());
    std::printf("Kivrel: release to window active            %s\n", spread(release).c_str());
    std::printf("bare _NET_ACTIVE_WINDOW to window active    %s\n", spread(bare).c_str());
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b, double p) {
        const double d = percentile(b, p);
        // An empty or zero base gives 0 instead of a division by zero; medians of 12 and 8 ms give
        // 1.50.
        return d > 0 ? percentile(a, p) / d : 0.0;
    };
    std::printf("ratios: activation Kivrel/alttab p50 %.2f, p99 %.2f; release/bare p50 %.2f\n",
                ratio(kivrel, alttab, 0.5), ratio(kivrel, alttab, 0.99), ratio(release, bare, 0.5));
    return kivrel.empty() || alttab.empty() ? 1 : 0;
}

}  // namespace
}  // namespace kivrel

int main(int argc, char** argv) {
    const bool peers = argc > 1 && std::strcmp(argv[1], "--peers") == 0;
    // Shifts the arguments so that the round count is argv[1] in both modes: "--peers 30" leaves
    // "30" there.
    if (peers) {
        --argc;
        ++argv;
    }
    // Text that is not a number reads as 0 and is raised to 1; no argument means 100.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    kivrel::Bench bench;
    if (!bench.setUp()) return 1;
    if (peers) return kivrel::comparePeers(bench, rounds);
    const std::vector<double> paint = bench.keyToPaint(rounds);
    // These rounds contain fixed pauses, so a fifth of the count is run: 20 for 100, and at least
    // 1 for small counts.
    const std::vector<double> release = bench.releaseToActive(std::max(1, rounds / 5));
    const std::vector<double> bare = bench.bareActivation(std::max(1, rounds / 5));
    using kivrel::percentile;
    std::printf("key press to overlay moved and painted: p50 %.2f ms, p99 %.2f ms (%zu of %d)\n",
                percentile(paint, 0.5), percentile(paint, 0.99), paint.size(), rounds);
    const double agent = percentile(release, 0.5), plain = percentile(bare, 0.5);
    std::printf("release to window active: %.2f ms; bare _NET_ACTIVE_WINDOW: %.2f ms; ratio %.2f\n",
                agent, plain, plain > 0 ? agent / plain : 0.0);
    // Any empty series makes the exit status 1, though the figures have been printed.
    return paint.empty() || release.empty() || bare.empty() ? 1 : 0;
}
