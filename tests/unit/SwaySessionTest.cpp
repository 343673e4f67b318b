// The agent's session on sway, over socket pairs that stand in for sway's two
// connections: its events (bindings, a reloaded configuration, sway's end, payloads sway
// would never send) reach the keyboard or end the session, and no exception escapes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <thread>

#include "base/ModifierMask.h"
#include "base/VirtualKeyCode.h"
#include "sway/SwaySession.h"

namespace kivrel {
namespace {

using State = DesktopSession::State;

std::string frame(std::uint32_t type, const std::string& payload) {
    std::string bytes = "i3-ipc";
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes + payload;
}

bool readAll(int fd, char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, into, size);
        if (n <= 0) return false;
        into += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

/// Sway's side of the request connection: every request succeeds; the commands are kept.
class FakeSway {
public:
    explicit FakeSway(int fd) : fd_(fd), thread_([this] { serve(); }) {}
    ~FakeSway() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::vector<std::string> commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    std::size_t countOf(const std::string& part) {
        std::size_t n = 0;
        for (const std::string& c : commands())
            if (c.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    void serve() {
        char header[14];
        while (readAll(fd_, header, sizeof(header))) {
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&type, header + 10, 4);
            std::string payload(length, '\0');
            if (!readAll(fd_, payload.data(), length)) return;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back(payload);
            }
            const std::string reply = frame(type, type == 0 ? R"([{"success":true}])" : "[]");
            if (::write(fd_, reply.data(), reply.size()) < 0) return;
        }
    }

    int fd_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

class SwaySessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        int requests[2], events[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requests), 0);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, events), 0);
        events_ = events[1];
        // The answer to the subscription, waiting before it is asked.
        send(SwayIpc::kSubscribe, R"({"success":true})");
        sway_ = std::make_unique<FakeSway>(requests[1]);
        session_ = std::make_unique<SwaySession>(SwayIpc::adopt(requests[0]),
                                                 SwayIpc::adopt(events[0]), 4242, nullptr);
        ASSERT_TRUE(session_->listening());
        keys_ = std::make_shared<std::vector<std::int32_t>>(
            std::vector<std::int32_t>{vk::RightArrow, vk::LeftArrow});
        session_->connect({keys_,
                           [] { return true; },
                           [] { return kEventFlagControl | kEventFlagAlternate; },
                           {}});
        KeyboardTaps& keyboard = *session_->services().keyboard;
        for (KeyEventType type : {kKeyDown, kFlagsChanged})
            taps_.push_back(keyboard.createTap(type, false, [this](const KeyEvent& e) {
                heard_.push_back(e);
                return true;
            }));
    }
    void TearDown() override {
        session_.reset();
        sway_.reset();
        if (events_ >= 0) ::close(events_);
    }
    void send(std::uint32_t type, const std::string& payload) {
        const std::string bytes = frame(type, payload);
        ASSERT_EQ(::write(events_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int events_ = -1;
    std::unique_ptr<FakeSway> sway_;
    std::unique_ptr<SwaySession> session_;
    std::shared_ptr<std::vector<std::int32_t>> keys_;
    std::vector<std::unique_ptr<EventTap>> taps_;
    std::vector<KeyEvent> heard_;
};

TEST_F(SwaySessionTest, ConnectingInstallsTheBindingsAndTheOverlayRule) {
    EXPECT_EQ(sway_->countOf("nop kivrel key"), 2u);
    EXPECT_EQ(sway_->countOf("for_window"), 1u);
}

TEST_F(SwaySessionTest, EventsReachTheKeyboardOrEndTheSession) {
    const std::string binding = R"({"change":"run","binding":{"command":"nop kivrel key 124",)"
                                R"("event_state_mask":["Control","Mod1"],"symbol":"Right"}})";
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string payload;
        State state;
    };
    const Case cases[] = {
        {"a binding of a command key", SwayIpc::kBindingEvent, binding, State::kRunning},
        {"a reloaded configuration", SwayIpc::kWorkspaceEvent, R"({"change":"reload"})",
         State::kRunning},
        {"another workspace change", SwayIpc::kWorkspaceEvent, R"({"change":"focus"})",
         State::kRunning},
        {"a payload that is no JSON", SwayIpc::kWorkspaceEvent, "{oops", State::kRunning},
        {"a payload that is no object", SwayIpc::kWorkspaceEvent, "[1,2]", State::kRunning},
        {"a binding that is no object", SwayIpc::kBindingEvent, R"("binding")", State::kRunning},
        {"sway's end", SwayIpc::kShutdownEvent, R"({"change":"exit"})",
         State::kEndedWithOurWindows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard_.clear();
        const std::size_t bindings = sway_->countOf("nop kivrel key");
        const std::size_t rules = sway_->countOf("for_window");
        send(c.type, c.payload);
        State state = State::kRunning;
        EXPECT_NO_THROW(state = session_->dispatch());
        EXPECT_EQ(state, c.state);
        const bool reload = std::string(c.name) == "a reloaded configuration";
        // A reload drops what the agent added: the bindings and the rule come again.
        EXPECT_EQ(sway_->countOf("nop kivrel key") - bindings, reload ? 2u : 0u);
        EXPECT_EQ(sway_->countOf("for_window") - rules, reload ? 1u : 0u);
        if (c.payload == binding) {
            // The modifiers held, then the key with them (sway tells no release apart).
            ASSERT_EQ(heard_.size(), 2u);
            EXPECT_EQ(heard_[0].type, kFlagsChanged);
            EXPECT_EQ(heard_[0].flags, kEventFlagControl | kEventFlagAlternate);
            EXPECT_EQ(heard_[1].type, kKeyDown);
            EXPECT_EQ(heard_[1].keyCode, vk::RightArrow);
        } else {
            EXPECT_TRUE(heard_.empty());
        }
    }
}

TEST_F(SwaySessionTest, SwayGoneEndsTheSessionWithOurWindows) {
    ::close(events_);
    events_ = -1;
    EXPECT_EQ(session_->dispatch(), State::kEndedWithOurWindows);
}

TEST_F(SwaySessionTest, TheAgentsOwnWindowsAreFoundByTheirAppIdAndExactTitle) {
    EXPECT_EQ(SwaySession::criteriaFor("Kivrel Tutorial: piles (2)"),
              R"([app_id="^org\.kivrel\.KivrelAgent$" title="^Kivrel Tutorial: piles \(2\)$"])");
    session_->bringOwnWindowForward(7, "Kivrel Tutorial");
    EXPECT_EQ(sway_->countOf(R"(title="^Kivrel Tutorial$"] focus)"), 1u);
    EXPECT_TRUE(session_->placeOwnWindow(7, "Kivrel Tutorial", Rect{100, 120, 300, 200}));
    EXPECT_EQ(sway_->countOf("move absolute position 100 120"), 1u);
}

// The overlay (a window of the agent's here, its layer surface where sway has a layer
// shell) loses the keyboard: during a selection that cancels it as its cancel key does,
// never as the modifiers let go; without one only the modifiers go.
TEST_F(SwaySessionTest, LosingTheKeyboardDuringASelectionCancelsItAsTheCancelKey) {
    session_->connect({keys_, [] { return true; },
                       [] { return kEventFlagControl | kEventFlagAlternate; },
                       [] { return std::int32_t{vk::Q}; }});
    struct Case {
        const char* name;
        bool selectionUp;  // the key-down tap takes keys
        std::vector<KeyEventType> heard;
    };
    const Case cases[] = {
        {"a selection up", true, {kFlagsChanged, kKeyDown, kFlagsChanged}},
        {"no selection", false, {kFlagsChanged, kFlagsChanged}},
    };
    KeyboardTaps& keyboard = *session_->services().keyboard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard_.clear();
        taps_[0]->setEnabled(c.selectionUp);
        session_->ownWindowFocus(true, kEventFlagControl | kEventFlagAlternate);
        EXPECT_TRUE(keyboard.holdWholeKeyboard(true)) << "the overlay has the keyboard";
        session_->ownWindowFocus(false, 0);
        EXPECT_FALSE(keyboard.holdWholeKeyboard(true)) << "the overlay lost the keyboard";
        std::vector<KeyEventType> types;
        for (const KeyEvent& e : heard_) types.push_back(e.type);
        EXPECT_EQ(types, c.heard);
        if (c.selectionUp) {
            // The cancel key with the modifiers still held, then the modifiers gone.
            EXPECT_EQ(heard_[1].keyCode, vk::Q);
            EXPECT_EQ(heard_[1].flags, kEventFlagControl | kEventFlagAlternate);
        }
        EXPECT_EQ(heard_.back().flags, 0u);
    }
}

}  // namespace
}  // namespace kivrel
