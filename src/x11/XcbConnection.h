#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kivrel {

/// Frees an xcb reply when it goes.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

/// The agent's own connection to the X server, with the EWMH atoms, the extensions it
/// needs, and a dispatcher for the events it receives. Every request that can fail is
/// checked; failures go to the diagnostic log.
class XcbConnection {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t*)>;

    /// Connects to the display named by $DISPLAY; on failure answers nothing and says
    /// why in `error`.
    static std::unique_ptr<XcbConnection> open(std::string& error);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection_; }
    xcb_ewmh_connection_t* ewmh() { return &ewmh_; }
    xcb_window_t root() const { return screen_->root; }
    xcb_screen_t* screen() const { return screen_; }
    int screenNumber() const { return screenNumber_; }
    int fd() const { return xcb_get_file_descriptor(connection_); }

    /// Answers the server gave may be kept for the rest of a turn of the agent's event
    /// loop (until it next sleeps, or until the agent changed the desktop itself): what
    /// one selection reads several times (the window manager, the monitors, the window
    /// list) is then asked once. Off by default: every question is asked anew.
    void keepAnswersForATurn() { perTurn_ = true; }
    bool keepsAnswers() const { return perTurn_; }
    /// Forgets the answers kept: the loop is about to sleep, or the agent changed the
    /// desktop.
    void newTurn() { ++turn_; }
    /// The number of the current turn; a new one for every question while answers are
    /// not kept.
    std::uint64_t turn() { return perTurn_ ? turn_ : ++turn_; }

    /// Whether a window manager that follows EWMH runs (it names itself on the root).
    bool hasEwmhWindowManager();
    /// Whether a compositing manager owns the screen's compositing selection.
    bool hasCompositingManager();
    xcb_atom_t atom(const char* name);

    /// First event code of the XKB extension; 0 when the server lacks it.
    std::uint8_t xkbEventBase() const { return xkbEventBase_; }
    bool hasXtest() const { return hasXtest_; }
    bool hasRandr() const { return hasRandr_; }
    /// Whether the X Resource extension can name the process of a local client.
    bool hasClientPids() const { return hasClientPids_; }

    void addEventHandler(EventHandler handler) { handlers_.push_back(std::move(handler)); }
    /// The server time of the latest event seen that carries one (keys, property changes,
    /// and what the handlers note); XCB_CURRENT_TIME before the first. Requests that ask
    /// the window manager to act for the user carry it, as EWMH asks of pagers.
    xcb_timestamp_t lastServerTime() const { return lastServerTime_; }
    void noteServerTime(xcb_timestamp_t time) {
        if (time != XCB_CURRENT_TIME) lastServerTime_ = time;
    }
    /// Hands every event that has arrived to the handlers.
    void dispatchPending();
    void flush() { xcb_flush(connection_); }
    /// Names a window's program and class (WM_CLASS), as the window list reads them.
    void setWindowClass(std::uint32_t window, const std::string& instance,
                        const std::string& className);
    /// Whether the connection to the server is gone (the server ended, say).
    bool lost() const { return xcb_connection_has_error(connection_) != 0; }

    /// Waits for a checked request; logs and answers false on an X error.
    bool check(xcb_void_cookie_t cookie, const char* what);
    /// The error code of a checked request, 0 when it succeeded.
    int errorOf(xcb_void_cookie_t cookie);

    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

private:
    XcbConnection() = default;
    bool initialise(std::string& error);
    void noteTimeOf(const xcb_generic_event_t* event);
    bool askForEwmhWindowManager();

    xcb_connection_t* connection_ = nullptr;
    xcb_timestamp_t lastServerTime_ = XCB_CURRENT_TIME;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    bool perTurn_ = false;
    std::uint64_t turn_ = 1;
    std::uint64_t ewmhTurn_ = 0;
    bool ewmhWindowManager_ = false;
    xcb_window_t ewmhCheckWindow_ = XCB_NONE;  // the window manager's, while it is known
    std::map<std::string, xcb_atom_t> atoms_;
    std::uint8_t xkbEventBase_ = 0;
    bool hasXtest_ = false;
    bool hasRandr_ = false;
    bool hasClientPids_ = false;
    std::vector<EventHandler> handlers_;
    std::function<void(const std::string&)> log_;
};

}  // namespace kivrel
