// The window list of a real X server: a snapshot of 50 and 200 managed windows on
// Xvfb under openbox, as the agent takes one at every activation.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "x11/X11WindowList.h"
#include "x11/XcbConnection.h"

extern char** environ;

namespace kivrel {
namespace {

pid_t spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// A virtual display with a window manager and a number of titled windows.
class Desktop {
public:
    Desktop() {
        ::setenv("DISPLAY", ":97", 1);
        xvfb_ = spawn({"Xvfb", ":97", "-screen", "0", "1440x900x24", "-nolisten", "tcp"});
        std::string error;
        for (int i = 0; i < 100 && !(x_ = XcbConnection::open(error)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wm_ = spawn({"openbox"});
        for (int i = 0; i < 100 && !x_->hasEwmhWindowManager(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // It names itself before it manages windows: wait until it has settled.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        clients_ = xcb_connect(nullptr, nullptr);
    }
    ~Desktop() {
        if (clients_) xcb_disconnect(clients_);
        x_.reset();
        for (pid_t pid : {wm_, xvfb_}) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }

    /// Adds windows until there are `count`, and waits until the window manager
    /// manages them all.
    void grow(std::size_t count) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(clients_)).data;
        while (windows_ < count) {
            const xcb_window_t w = xcb_generate_id(clients_);
            const auto x = static_cast<std::int16_t>((windows_ * 37) % 1100);
            const auto y = static_cast<std::int16_t>((windows_ * 53) % 600);
            xcb_create_window(clients_, XCB_COPY_FROM_PARENT, w, screen->root, x, y, 300, 200, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            const std::string title = "window " + std::to_string(windows_);
            // Named as ordinary programs name their windows (xterm, Qt, GTK).
            xcb_change_property(clients_, XCB_PROP_MODE_REPLACE, w, x_->ewmh()->_NET_WM_NAME,
                                x_->ewmh()->UTF8_STRING, 8,
                                static_cast<std::uint32_t>(title.size()), title.c_str());
            const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
            xcb_change_property(clients_, XCB_PROP_MODE_REPLACE, w, x_->ewmh()->_NET_WM_PID,
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
            xcb_map_window(clients_, w);
            ++windows_;
        }
        xcb_flush(clients_);
        X11WindowList list(*x_);
        for (int i = 0; i < 400; ++i) {
            auto snapshot = list.copyWindowInfo(21, 0);
            if (snapshot && snapshot->size() >= count) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    XcbConnection& x() { return *x_; }

private:
    pid_t xvfb_ = -1, wm_ = -1;
    std::unique_ptr<XcbConnection> x_;
    xcb_connection_t* clients_ = nullptr;
    std::size_t windows_ = 0;
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

void BM_X11Snapshot(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    desktop().grow(count);
    // As the agent reads: answers kept for a turn of its event loop, each snapshot in
    // a turn of its own (the window manager, once found, is not asked again).
    desktop().x().keepAnswersForATurn();
    X11WindowList list(desktop().x());
    std::size_t seen = 0;
    for (auto _ : state) {
        desktop().x().newTurn();
        auto snapshot = list.copyWindowInfo(21, 0);
        seen = snapshot ? snapshot->size() : 0;
        benchmark::DoNotOptimize(snapshot);
    }
    if (seen < count) state.SkipWithError("the window manager did not manage every window");
    state.counters["windows"] = static_cast<double>(seen);
}
BENCHMARK(BM_X11Snapshot)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kivrel
