// The agent's session on sway, over socket pairs that stand in for sway's two
// connections: its events (bindings, a reloaded configuration, sway's end, payloads sway
// would never send) reach the keyboard or end the session, and no exception escapes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/ModifierMask.h"
#include "base/VirtualKeyCode.h"
#include "sway/SwaySession.h"

namespace kivrel {
namespace {

using State = DesktopSession::State;

// Runs a real SwaySession against a fake sway made of two socket pairs. Requests go to a thread
// that logs each payload and answers it, while the test itself writes events into the other pair
// and calls dispatch to have them handled. Key events then arrive in one list through the taps,
// and bindings are checked by counting commands in the log. That log is never cleared, so counts
// are totals since the session began. A last test drives the keyboard's layout handling alone,
// without a session.
std::string frame(std::uint32_t type, const std::string& payload) {
    std::string bytes = "i3-ipc";
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes + payload;
}

// A stream socket may deliver a message in pieces, so this reads until the size is reached. It
// returns false on an error or when the other end closed first; a size of 0 succeeds without
// reading, which an empty payload needs.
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
    // The thread starts during construction and uses the mutex and the log at once, so both must
    // be declared before thread_: members are built in the order of declaration.
    explicit FakeSway(int fd) : fd_(fd), thread_([this] { serve(); }) {}
    ~FakeSway() {
        ::shutdown(fd_, SHUT_RDWR);
        // The shutdown before this wakes a read that is blocking the thread; without it the join
        // would wait for ever. The descriptor is closed after the join, so the thread never uses a
        // closed one.
        thread_.join();
        ::close(fd_);
    }
    // Returns a copy made under the lock, so callers can walk it while the thread goes on logging.
    std::vector<std::string> commands() {
        std::lock_guard<std::mutex> lock(mutex_);
        return commands_;
    }
    // Counts the commands that contain the text, not its occurrences: a command with the text
    // twice counts once.
    std::size_t countOf(const std::string& part) {
        std::size_t n = 0;
        for (const std::string& c : commands())
            if (c.find(part) != std::string::npos) ++n;
        return n;
    }

private:
    // Serves one request at a time until the connection ends. The 14 header bytes are 6 of magic,
    // then the length at offset 6 and the type at offset 10, both in the machine's byte order.
    void serve() {
        char header[14];
        while (readAll(fd_, header, sizeof(header))) {
            std::uint32_t length = 0, type = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&type, header + 10, 4);
            std::string payload(length, '\0');
            if (!readAll(fd_, payload.data(), length)) return;
            {
                // Logged before the reply is written, so once the session has its answer the
                // command is sure to be counted.
                std::lock_guard<std::mutex> lock(mutex_);
                commands_.push_back(payload);
            }
            // Type 0 is a command, whose reply is a list of results; other requests get an empty
            // list.
            const std::string reply = frame(type, type == 0 ? R"([{"success":true}])" : "[]");
            if (::write(fd_, reply.data(), reply.size()) < 0) return;
        }
    }

    int fd_;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

// Connects a session in SetUp, so each test starts with the bindings installed. Of each socket
// pair the session owns end 0 and the test's side end 1. Dispatch runs on the test's thread and so
// do the taps, which is why heard_ needs no lock.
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
        // Runs while the session exists but has installed no binding yet, the one moment at which
        // a derived fixture can give it a record with leftovers.
        beforeConnect();
        keys_ = std::make_shared<std::vector<std::int32_t>>(
            std::vector<std::int32_t>{vk::RightArrow, vk::LeftArrow});
        // The callbacks are asked again later, not just now: a test can change modifiersAlone_
        // after connecting and the session sees the new value.
        session_->connect({keys_, [] { return true; },
                           [] { return kEventFlagControl | kEventFlagAlternate; },
                           [this] { return modifiersAlone_; }});
        KeyboardTaps& keyboard = *session_->services().keyboard;
        // Both taps append to the same list, so the order between modifier changes and key presses
        // is kept.
        for (KeyEventType type : {kKeyDown, kFlagsChanged})
            taps_.push_back(keyboard.createTap(type, false, [this](const KeyEvent& e) {
                heard_.push_back(e);
                return true;
            }));
    }
    virtual void beforeConnect() {}
    void TearDown() override {
        // The session goes first, while the fake still answers, so a request it makes on its way
        // out does not wait for a reply that cannot come.
        session_.reset();
        sway_.reset();
        if (events_ >= 0) ::close(events_);
    }
    void send(std::uint32_t type, const std::string& payload) {
        const std::string bytes = frame(type, payload);
        ASSERT_EQ(::write(events_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The test's end of the event connection, or -1 once a test closed it itself, so that TearDown
    // does not close it twice.
    int events_ = -1;
    std::unique_ptr<FakeSway> sway_;
    std::unique_ptr<SwaySession> session_;
    std::shared_ptr<std::vector<std::int32_t>> keys_;
    std::vector<std::unique_ptr<EventTap>> taps_;
    std::vector<KeyEvent> heard_;
    bool modifiersAlone_ = true;
};

// The space after "key" in the searched text keeps "keyup" out of the count. Two command keys give
// two presses and two releases; the modifiers give four bindings and four release twins.
TEST_F(SwaySessionTest, ConnectingInstallsTheBindingsAndTheOverlayRule) {
    // Each key and its release twin.
    EXPECT_EQ(sway_->countOf("nop kivrel key "), 2u);
    EXPECT_EQ(sway_->countOf("nop kivrel keyup "), 2u);
    EXPECT_EQ(sway_->countOf("nop kivrel flags"), 4u);
    EXPECT_EQ(sway_->countOf("nop kivrel release"), 4u);
    EXPECT_EQ(sway_->countOf("for_window"), 1u);
}

TEST_F(SwaySessionTest, StartingAtTheFirstCommandKeyBindsNoModifierAlone) {
    modifiersAlone_ = false;
    // Makes the session take its bindings away and install them anew, now with modifiersAlone_
    // false. In the running totals the key bindings go from 2 to 4, while the modifiers' stay at
    // the 4 from connecting.
    session_->beforeSleep();
    // The modifiers' bindings go and are not bound again; the keys come back as they were.
    EXPECT_EQ(sway_->countOf("unbindsym --no-repeat Ctrl+Alt_L"), 1u);
    EXPECT_EQ(sway_->countOf("nop kivrel flags"), 4u);
    EXPECT_EQ(sway_->countOf("nop kivrel key "), 4u);
    // A command key with the modifiers starts the selection: the modifiers, then the key.
    send(SwayIpc::kBindingEvent, R"({"change":"run","binding":{"command":"nop kivrel key 123",)"
                                 R"("event_state_mask":["Control","Mod1"],"symbol":"Left"}})");
    session_->dispatch();
    // One event from sway becomes two for the taps, since no modifier binding had announced the
    // modifiers before.
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[0].flags, kEventFlagControl | kEventFlagAlternate);
    EXPECT_EQ(heard_[1].keyCode, vk::LeftArrow);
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
    // All rows run on one session, so their order counts: the binding comes first, while the
    // modifiers are still unheard, and sway's end comes last because it ends the session.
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
        // The log keeps growing from row to row, so the counts before the event are taken here and
        // the difference is checked below.
        const std::size_t bindings = sway_->countOf("nop kivrel key ");
        const std::size_t rules = sway_->countOf("for_window");
        send(c.type, c.payload);
        State state = State::kRunning;
        // A payload that cannot be used must neither throw nor stop the agent: the malformed rows
        // expect kRunning and nothing heard.
        EXPECT_NO_THROW(state = session_->dispatch());
        EXPECT_EQ(state, c.state);
        const bool reload = std::string(c.name) == "a reloaded configuration";
        // A reload drops what the agent added: the bindings and the rule come again.
        EXPECT_EQ(sway_->countOf("nop kivrel key ") - bindings, reload ? 2u : 0u);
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

TEST_F(SwaySessionTest, AHeldKeysBindingIsARepeatUntilItsReleaseOrAModifierChange) {
    auto binding = [](const std::string& command) {
        return std::string(R"({"change":"run","binding":{"command":"nop kivrel )") + command +
               R"(","event_state_mask":["Control","Mod1"],"symbol":"Right"}})";
    };
    struct Step {
        std::string command;
        /// What the taps hear: 'f' flags, 'd' a press, 'r' a repeat.
        std::string heard;
    };
    // The steps build on each other. A second "key 124" without a release is a repeat; after
    // "keyup 124" it is a press again. Just one key counts as held: pressing 123 replaces 124, so
    // the next 124 is a press although no release of it came. "release" is a modifier change,
    // which forgets the held key and makes the next press announce the modifiers again.
    const Step steps[] =
        {
            {"key 124", "fd"},  // the modifiers first: the agent had not heard them
            {"key 124", "r"},  {"key 124", "r"}, {"keyup 124", ""}, {"key 124", "d"},
            {"key 123", "d"},  {"key 123", "r"}, {"key 124", "d"},  {"release", "f"},
            {"key 124", "fd"},  // after a modifier change no key is held
        };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        heard_.clear();
        send(SwayIpc::kBindingEvent, binding(step.command));
        session_->dispatch();
        std::string heard;
        // The type is tested first, so a modifier change is an 'f' whatever its repeat flag says.
        for (const KeyEvent& e : heard_)
            heard += e.type == kFlagsChanged ? 'f' : e.isRepeat ? 'r' : 'd';
        EXPECT_EQ(heard, step.heard);
    }
    // The release twin of a modifier: none of the activation's set is held any more.
    send(SwayIpc::kBindingEvent, binding("flags"));
    // Both events are waiting when dispatch is called once, so this also shows that one call
    // handles all that has arrived. The second ends with flags 0 although its event_state_mask
    // still names both modifiers.
    send(SwayIpc::kBindingEvent, binding("release"));
    heard_.clear();
    session_->dispatch();
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[1].type, kFlagsChanged);
    EXPECT_EQ(heard_[1].flags, 0u);
}

/// The session keeps the bindings' record in a runtime folder of the test's own, where an
/// earlier agent left one.
class SwaySessionRecordTest : public SwaySessionTest {
protected:
    void beforeConnect() override {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kivrel-runtime-XXXXXX";
        runtime_ = ::mkdtemp(pattern);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // The name comes from the socket given to keepRecord below: "sway-", the socket's file
        // name "sway-ipc.1.2.sock", then ".bindings", in the folder kivrel under XDG_RUNTIME_DIR.
        // The variable must be set before that call.
        record_ = runtime_ + "/kivrel/sway-sway-ipc.1.2.sock.bindings";
        std::filesystem::create_directories(runtime_ + "/kivrel");
        // Two bindings an earlier agent left, written as the commands that undo them, one on each
        // line.
        std::ofstream(record_) << "unbindsym Ctrl+F1\nunbindsym Ctrl+Mod1+Escape\n";
        session_->keepRecord("/run/user/1/sway-ipc.1.2.sock");
    }
    void TearDown() override {
        // The session ends before its folder is removed, so it cannot write a record into a folder
        // already gone.
        SwaySessionTest::TearDown();
        std::filesystem::remove_all(runtime_);
    }
    std::vector<std::string> recorded() {
        std::vector<std::string> lines;
        std::ifstream in(record_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string runtime_, record_;
};

TEST_F(SwaySessionRecordTest, LeftoversGoFirstAndTheRecordFollowsTheBindingsUntilTheEnd) {
    const std::vector<std::string> commands = sway_->commands();
    // Gives the command's position in the log, or the log's length when it was never sent, which
    // makes the comparisons below fail.
    const auto at = [&](const std::string& command) {
        return std::find(commands.begin(), commands.end(), command) - commands.begin();
    };
    // Matches at position 0 alone, so "unbindsym" is not taken for a binding.
    const auto firstBinding =
        std::find_if(commands.begin(), commands.end(),
                     [](const std::string& c) { return c.rfind("bind", 0) == 0; }) -
        commands.begin();
    EXPECT_LT(at("unbindsym Ctrl+F1"), firstBinding);
    EXPECT_LT(at("unbindsym Ctrl+Mod1+Escape"), firstBinding);
    // One line per binding installed: eight for the modifiers and their twins, two for
    // each key.
    const std::vector<std::string> lines = recorded();
    // 8 for the modifiers plus 2 keys times 2 gives 12.
    EXPECT_EQ(lines.size(), 12u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "unbindsym --release Ctrl+Mod1+Right"),
              lines.end());
    // Ending removes each binding from sway and then needs no record, so the file goes as well.
    session_->end();
    EXPECT_FALSE(std::filesystem::exists(record_));
    EXPECT_EQ(sway_->countOf("unbindsym --release Ctrl+Mod1+Right"), 1u);
}

TEST_F(SwaySessionTest, SwayGoneEndsTheSessionWithOurWindows) {
    ::close(events_);
    // Marks the descriptor as closed for TearDown. The session sees the end of the stream and
    // treats it like sway's own shutdown event.
    events_ = -1;
    EXPECT_EQ(session_->dispatch(), State::kEndedWithOurWindows);
}

TEST_F(SwaySessionTest, TheAgentsOwnWindowsAreFoundByTheirAppIdAndExactTitle) {
    // Sway reads these values as regular expressions, so the dots and parentheses are escaped, and
    // ^ and $ keep a longer title from matching.
    EXPECT_EQ(SwaySession::criteriaFor("Kivrel Tutorial: piles (2)"),
              R"([app_id="^org\.kivrel\.KivrelAgent$" title="^Kivrel Tutorial: piles \(2\)$"])");
    session_->bringOwnWindowForward(7, "Kivrel Tutorial");
    EXPECT_EQ(sway_->countOf(R"(title="^Kivrel Tutorial$"] focus)"), 1u);
    // The rectangle's x and y, 100 and 120, go into the command as the absolute position.
    EXPECT_TRUE(session_->placeOwnWindow(7, "Kivrel Tutorial", Rect{100, 120, 300, 200}));
    EXPECT_EQ(sway_->countOf("move absolute position 100 120"), 1u);
}

}  // namespace
}  // namespace kivrel

namespace kivrel {
namespace {

TEST(SwayKeyboardTest, KeysAreNamedAndBoundUnderSwaysOwnLayout) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // Declared before the keyboard, which is given a reference to it, so it is destroyed after the
    // keyboard.
    std::unique_ptr<SwayIpc> ipc = SwayIpc::adopt(pair[0]);
    SwayKeyboard keyboard(*ipc);
    // Puts a pointer without a layout name before the keyboard, so the code has to pass over
    // inputs of other types.
    auto inputs = [](const char* layout) {
        return nlohmann::json::array({{{"type", "pointer"}, {"name", "mouse"}},
                                      {{"type", "keyboard"}, {"xkb_active_layout_name", layout}}});
    };
    struct Case {
        const char* reported;  // by get_inputs
        const char* followed;  // the layout keys are named by afterwards
        char16_t underKey;
    };
    // One keyboard goes through all rows, so the order matters: "(unnamed)" leaves German in place
    // because German was followed just before.
    const Case cases[] = {
        {"German", "German", u'-'},
        // A virtual keyboard's keymap of its own: the layout stays.
        {"(unnamed)", "German", u'-'},
        {"English (US)", "English (US)", u'/'},
        {"German (no dead keys)", "German (no dead keys)", u'-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        keyboard.followInputs(inputs(c.reported));
        EXPECT_EQ(keyboard.layoutName(), c.followed);
        // The same physical key gives '-' on a German layout and '/' on the US one, so this shows
        // that the characters change with the layout and not just its name.
        EXPECT_EQ(keyboard.characterForKeyCode(vk::Slash), c.underKey);
    }
    ::close(pair[1]);
}

}  // namespace
}  // namespace kivrel
