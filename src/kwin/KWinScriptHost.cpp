/*
 * Loads a script into KWin and talks to it over the session bus by long polling: the script calls
 * in, and commands travel back as replies to its Poll calls. The agent's thread queues commands in
 * enqueue() and may wait there, while Conversation takes the script's calls in the host's own
 * thread; the two meet in State under its mutex. Each accepted Hello starts a new generation, and
 * calls carrying another one are dropped or told to stop. Reports become queued events, and an
 * eventfd tells the agent to collect them with takeEvents().
 */
#include "kwin/KWinScriptHost.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>

namespace kivrel {

namespace {

constexpr char kConnectionName[] = "kivrel-kwin-script";
constexpr char kKWinService[] = "org.kde.KWin";
constexpr char kGlobalAccel[] = "org.kde.kglobalaccel";
/// KWin answers from its compositor thread: a call that takes longer finds it stuck.
constexpr int kKWinCallMs = 3000;

/// One command as Poll answers it.
struct ScriptCommand {
    int sequence = 0;
    QString name, arguments;
};

// Field order is the wire format, a D-Bus struct of one integer and two strings. The reading
// operator below has to keep the same order.
QDBusArgument& operator<<(QDBusArgument& out, const ScriptCommand& c) {
    out.beginStructure();
    out << c.sequence << c.name << c.arguments;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, ScriptCommand& c) {
    in.beginStructure();
    in >> c.sequence >> c.name >> c.arguments;
    in.endStructure();
    return in;
}

using Commands = QList<ScriptCommand>;

/// The interface element of the interface file, for introspection.
QString interfaceOf(const std::string& file) {
    QFile in(QString::fromStdString(file));
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(in.readAll());
    const qsizetype begin = text.indexOf("<interface");
    const qsizetype end = text.indexOf("</interface>");
    if (begin < 0 || end < begin) return {};
    // The 12 is the length of the closing tag, which belongs to the result. With begin 40 and end
    // 300, 272 characters are taken, up to and including index 311.
    return text.mid(begin, end + 12 - begin);
}

/// A first generation no earlier agent is likely to have handed out.
int firstGeneration() {
    // Starting at 1 keeps 0 free to mean that no script is connected, and stopping at 2^30 leaves
    // about a billion increments before an int would overflow.
    std::random_device device;
    return static_cast<int>(std::uniform_int_distribution<int>(1, 1 << 30)(device));
}

}  // namespace

}  // namespace kivrel

// The macro specialises a Qt template and has to stand at global scope, so the namespace is closed
// before it and opened again after it. QVariant needs it to carry a command.
Q_DECLARE_METATYPE(kivrel::ScriptCommand)

namespace kivrel {

/// What the agent's thread and the object's thread share, under `mutex`.
struct KWinScriptHost::State {
    std::mutex mutex;
    std::condition_variable answered;
    QString connection;
    QString introspection;
    int nextGeneration = firstGeneration();
    // The generation of the script now connected, 0 for none. Hello sets it and unload() clears
    // it.
    int generation = 0;
    std::string api;
    int nextSequence = 1;
    // Cleared when a request times out and set again by the next Hello or valid Poll, so a stuck
    // script costs one timeout and not one per request.
    bool responsive = false;
    /// Sent and not yet acknowledged: sent again with each poll until they are.
    Commands pending;
    // The Poll call that waits for a command, at most one at a time. It has no reply yet and must
    // get exactly one, so replyToHeld empties this once it has sent it.
    std::optional<QDBusMessage> held;
    // Sequence numbers a request() is waiting on. An answer to any other number is dropped.
    std::set<int> awaited;
    std::map<int, std::string> answers;
    std::vector<Event> events;
    int eventFd = -1;

    // Runs in either thread: enqueue() calls it from the agent's and Conversation from the host's.
    // Callers hold the mutex.
    void reply(const QDBusMessage& m, const Commands& commands) {
        QDBusConnection(connection).send(m.createReply(QVariant::fromValue(commands)));
    }
    void replyToHeld(const Commands& commands) {
        if (!held) return;
        reply(*held, commands);
        held.reset();
    }
    // The caller holds the mutex. Writing adds one to the eventfd's counter, which keeps the
    // descriptor readable until takeEvents() drains it, so several events may share one wake-up.
    void post(Event::Kind kind, std::string text = {}) {
        events.push_back({kind, std::move(text)});
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
    }
};

/// The object the script calls, in the host's thread.
class KWinScriptHost::Conversation : public QDBusVirtualObject {
public:
    explicit Conversation(std::shared_ptr<State> state) : state_(std::move(state)) {
        // A child, so that it moves to the host's thread with the object.
        hold_.setParent(this);
        hold_.setSingleShot(true);
        hold_.setInterval(kHoldMs);
        // With the timer itself as context, the callback runs in the thread the timer has moved
        // to. The empty reply ends a poll for which no command came within kHoldMs. If a command
        // has already answered the poll, nothing is held and the callback does nothing.
        QObject::connect(&hold_, &QTimer::timeout, &hold_, [this] {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            state_->replyToHeld({});
        });
    }

    /// Stops the hold timer; in the object's thread.
    void stop() { hold_.stop(); }

    // Read without the mutex, which holds because the text is set before the thread starts and is
    // not changed afterwards.
    QString introspect(const QString&) const override { return state_->introspection; }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
        // A virtual object receives raw messages, so property reads are answered by hand.
        // Returning true tells Qt that the message has been dealt with, also when the reply was an
        // error.
        if (m.interface() == "org.freedesktop.DBus.Properties") {
            properties(m, connection);
            return true;
        }
        if (m.interface() != kInterface) return false;
        const QString member = m.member();
        const char* expected = member == "Hello"            ? kHelloSignature
                               : member == "Poll"           ? kPollSignature
                               : member == "Answer"         ? kAnswerSignature
                               : member == "ChordPressed"   ? kChordPressedSignature
                               : member == "WindowsChanged" ? kChangedSignature
                               : member == "ScreensChanged" ? kChangedSignature
                                                            : nullptr;
        // This test guards the a.at() calls below: once the signature matches, the arguments are
        // known to be there in number and type.
        if (!expected || m.signature() != QLatin1String(expected)) {
            connection.send(m.createErrorReply(
                QDBusError::InvalidSignature,
                "Kivrel's agent expects " + member + "(" + (expected ? expected : "?") + ")"));
            const std::lock_guard<std::mutex> lock(state_->mutex);
            state_->post(Event::kLog, " KWin script called " + member.toStdString() + "(" +
                                          m.signature().toStdString() + "), which the agent " +
                                          "does not know");
            return true;
        }
        const QList<QVariant> a = m.arguments();
        if (member == "Hello") {
            hello(m, connection, a.at(0).toInt(), a.at(1).toString().toStdString());
        } else if (member == "Poll") {
            poll(m, a.at(0).toInt(), a.at(1).toInt());
        } else {
            // The reply goes out before the generation is checked, so that a stale script gets its
            // return too and does not wait for one.
            connection.send(m.createReply());
            const std::lock_guard<std::mutex> lock(state_->mutex);
            // The test for 0 matters after unload(): the current generation is then 0, and a call
            // that passed 0 would otherwise match it.
            if (a.at(0).toInt() != state_->generation || state_->generation == 0) return true;
            if (member == "Answer") {
                const int sequence = a.at(1).toInt();
                // erase() returns 1 just when a request still waits for this number. A late
                // answer, or one to a command from send(), finds nothing and is not stored, so
                // answers does not grow.
                if (state_->awaited.erase(sequence)) {
                    state_->answers[sequence] = a.at(2).toString().toStdString();
                    state_->answered.notify_all();
                }
            } else if (member == "ChordPressed") {
                state_->post(Event::kChordPressed, a.at(1).toString().toStdString());
            } else if (member == "WindowsChanged") {
                state_->post(Event::kWindowsChanged);
            } else {
                state_->post(Event::kScreensChanged);
            }
        }
        return true;
    }

private:
    void properties(const QDBusMessage& m, const QDBusConnection& connection) {
        const QVariant version = QVariant::fromValue(uint(kVersion));
        // The arguments of Get are the interface and the property name. value(1) gives an invalid
        // QVariant when the name is missing, which leads to the error reply.
        if (m.member() == "Get" && m.arguments().value(1).toString() == "Version") {
            // Get has to return a variant, hence the QDBusVariant wrapper; in the map of GetAll
            // the values are wrapped by Qt.
            connection.send(m.createReply(QVariant::fromValue(QDBusVariant(version))));
        } else if (m.member() == "GetAll") {
            connection.send(m.createReply(QVariantMap{{"Version", version}}));
        } else {
            connection.send(m.createErrorReply(QDBusError::InvalidArgs, "no such property"));
        }
    }

    void hello(const QDBusMessage& m, const QDBusConnection& connection, int version,
               const std::string& api) {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        if (version != kVersion) {
            // 0 is no valid generation, so this reply refuses the script. The generation of a
            // script already connected stays as it was.
            connection.send(m.createReply(0));
            state_->post(Event::kLog, " Kivrel's KWin script speaks version " +
                                          std::to_string(version) +
                                          " of org.kivrel.KWinScript1; this agent speaks " +
                                          std::to_string(kVersion) + ": it stops");
            return;
        }
        // Changing the generation is what ends the old conversation. A request still waiting under
        // 41 wakes at the notify below, sees 42 and returns nothing.
        state_->generation = state_->nextGeneration++;
        state_->api = api;
        // Numbers start at 1 again for the new script, so the commands and answers of the old one
        // must go too, or their numbers would clash. 0 stays free for a Stop that is no queued
        // command.
        state_->nextSequence = 1;
        state_->pending.clear();
        state_->awaited.clear();
        state_->answers.clear();
        state_->responsive = true;
        // A poll still held is an earlier script's: it takes no command of this one.
        state_->replyToHeld({{0, "Stop", ""}});
        state_->answered.notify_all();
        state_->post(Event::kHello, api);
        connection.send(m.createReply(state_->generation));
    }

    void poll(const QDBusMessage& m, int generation, int acknowledged) {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        if (generation != state_->generation || generation == 0) {
            state_->reply(m, {{0, "Stop", ""}});
            return;
        }
        state_->responsive = true;
        // One poll held at a time: an earlier one goes back empty.
        state_->replyToHeld({});
        // The script acknowledges by the highest number it has received. With 4, 5 and 6 pending
        // and 5 acknowledged, 6 remains and goes straight back.
        state_->pending.removeIf(
            [&](const ScriptCommand& c) { return c.sequence <= acknowledged; });
        if (!state_->pending.isEmpty()) {
            state_->reply(m, state_->pending);
            return;
        }
        // Keeps Qt from treating the call as answered when the handler returns. The stored copy
        // carries what a later reply needs to reach this call.
        m.setDelayedReply(true);
        state_->held = m;
        // Starting a running timer restarts it, so time left over from an earlier poll does not
        // shorten this one.
        hold_.start();
    }

    std::shared_ptr<State> state_;
    QTimer hold_;
};

// --- The host ------------------------------------------------------------------------

std::unique_ptr<KWinScriptHost> KWinScriptHost::open(const std::string& folder, std::string& error,
                                                     Log log) {
    const std::filesystem::path main = std::filesystem::path(folder) / "contents/code/main.js";
    // The overload with an error code does not throw: a path that cannot be examined counts as a
    // missing file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(main, ignored)) {
        error = "Kivrel's KWin script is not where the agent is installed (" + main.string() +
                "); install Kivrel again";
        return nullptr;
    }
    // A named connection of its own can be closed without touching Qt's shared session connection.
    // Qt keeps it under that name until disconnectFromBus, so the failing paths below close it,
    // and the destructor does so after success.
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (!connection.isConnected()) {
        error = "cannot reach the session bus, through which KWin loads Kivrel's script (" +
                connection.lastError().message().toStdString() + ")";
        QDBusConnection::disconnectFromBus(kConnectionName);
        return nullptr;
    }
    if (!connection.interface()->isServiceRegistered(kKWinService)) {
        error =
            "KWin is not on the session bus (org.kde.KWin); Kivrel's KDE backend needs "
            "KWin on Wayland";
        QDBusConnection::disconnectFromBus(kConnectionName);
        return nullptr;
    }
    return std::make_unique<KWinScriptHost>(connection, folder, std::move(log));
}

KWinScriptHost::KWinScriptHost(QDBusConnection connection, std::string folder, Log log)
    : connection_(std::move(connection)),
      folder_(std::move(folder)),
      log_(std::move(log)),
      state_(std::make_shared<State>()) {
    // Qt must know how to marshal both types before the first Poll is answered, so they are
    // registered before the object is served.
    qDBusRegisterMetaType<ScriptCommand>();
    qDBusRegisterMetaType<Commands>();
    state_->connection = connection_.name();
    state_->introspection = interfaceOf(folder_ + "/org.kivrel.KWinScript1.xml");
    // Non-blocking, because takeEvents() reads until nothing is left and would otherwise hang on
    // the last read.
    state_->eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    conversation_ = std::make_unique<Conversation>(state_);
    thread_.setObjectName("kivrel-kwin-script");
    // State is filled in before this point, since the host's thread may read it once it runs. An
    // object with a parent could not be moved.
    conversation_->moveToThread(&thread_);
    thread_.start();
}

KWinScriptHost::~KWinScriptHost() {
    // Taking the object off the bus comes first, so that no new call arrives while the rest is
    // taken down.
    if (served_) {
        connection_.unregisterObject(kPath);
        connection_.unregisterService(kService);
    }
    {
        // The lock ends with this block, before the blocking call below: the host's thread may
        // itself be waiting for the mutex, and the two would wait for each other.
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->replyToHeld({{0, "Stop", ""}});
    }
    // A QTimer has to be stopped in its own thread. The blocking call needs that thread's event
    // loop, so it comes before quit().
    QMetaObject::invokeMethod(
        conversation_.get(), [this] { conversation_->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // Deleted after the thread has ended, so no handler can still be running. The descriptor is
    // closed after that because handlers write to it.
    conversation_.reset();
    if (state_->eventFd >= 0) ::close(state_->eventFd);
    QDBusConnection::disconnectFromBus(connection_.name());
}

std::optional<QDBusMessage> KWinScriptHost::callKWin(const QString& service, const QString& path,
                                                     const QString& interface,
                                                     const QString& method,
                                                     const QList<QVariant>& arguments) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(arguments);
    // Blocks the calling thread for up to kKWinCallMs. The script can call the agent meanwhile,
    // since Conversation is served in another thread. A timeout arrives as an error message and
    // takes the path below.
    const QDBusMessage reply = connection_.call(m, QDBus::Block, kKWinCallMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        log(" KWin's " + method.toStdString() + " failed: " + reply.errorName().toStdString() +
            " " + reply.errorMessage().toStdString());
        return std::nullopt;
    }
    return reply;
}

std::optional<QDBusMessage> KWinScriptHost::scripting(const QString& method,
                                                      const QList<QVariant>& arguments) {
    return callKWin(kKWinService, "/Scripting", "org.kde.kwin.Scripting", method, arguments);
}

// Picks out the shortcuts of KWin's component that start with kShortcutPrefix. A failed call gives
// an empty list, the same as having none.
std::vector<std::string> KWinScriptHost::ourShortcuts() {
    std::vector<std::string> ours;
    const std::optional<QDBusMessage> names = callKWin(
        kGlobalAccel, "/component/kwin", "org.kde.kglobalaccel.Component", "shortcutNames");
    if (!names) return ours;
    for (const QString& name : names->arguments().value(0).toStringList())
        if (name.startsWith(kShortcutPrefix)) ours.push_back(name.toStdString());
    return ours;
}

void KWinScriptHost::removeOurShortcuts() {
    // The names are collected before the first is removed. A removal that fails is logged by
    // callKWin and the others still follow.
    for (const std::string& name : ourShortcuts())
        callKWin(kGlobalAccel, "/kglobalaccel", "org.kde.KGlobalAccel", "unregister",
                 {QString("kwin"), QString::fromStdString(name)});
}

bool KWinScriptHost::load() {
    // The object and the service stay registered after unload(), so a second load() skips this
    // step.
    if (!served_) {
        // The script calls the agent from its first line on: the object is there first.
        if (!connection_.registerVirtualObject(kPath, conversation_.get(),
                                               QDBusConnection::SingleNode) ||
            !connection_.registerService(kService)) {
            log(" cannot serve " + std::string(kService) +
                " for Kivrel's KWin script: " + connection_.lastError().message().toStdString());
            // Undoes a half-done registration when the object was accepted but the service name
            // was not, so that load() can be tried again.
            connection_.unregisterObject(kPath);
            return false;
        }
        served_ = true;
    }
    // A script of an agent that did not end is still loaded (and its shortcuts are still
    // registered): it goes, and a fresh one comes.
    const std::optional<QDBusMessage> loaded = scripting("isScriptLoaded", {QString(kPluginName)});
    // A query that failed is treated as no script loaded, and loading goes on.
    if (loaded && loaded->arguments().value(0).toBool()) {
        scripting("unloadScript", {QString(kPluginName)});
        log(" KWin still ran a script of Kivrel's from an earlier agent: unloaded");
    }
    removeOurShortcuts();
    const QString main = QString::fromStdString(folder_ + "/contents/code/main.js");
    const std::optional<QDBusMessage> id = scripting("loadScript", {main, QString(kPluginName)});
    if (!id || id->arguments().value(0).toInt() < 0) {
        log(" KWin did not load Kivrel's script " + main.toStdString());
        return false;
    }
    // Set before the start, so that unload() still removes a script that was loaded but did not
    // start.
    loaded_ = true;
    if (!scripting("start")) return false;
    log(" KWin loaded Kivrel's script " + main.toStdString());
    return true;
}

void KWinScriptHost::unload() {
    if (!loaded_) return;
    loaded_ = false;
    // The script takes its shortcuts back and stops polling; then KWin unloads it.
    if (present()) request("Stop", {}, 500);
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        // From here on late calls of the script are ignored and a further Poll is told to stop.
        // The notify wakes a request that is still waiting, which then returns nothing.
        state_->generation = 0;
        state_->responsive = false;
        state_->replyToHeld({{0, "Stop", ""}});
        state_->answered.notify_all();
    }
    scripting("unloadScript", {QString(kPluginName)});
    // What the script did not take back in time (its calls run after its answer).
    removeOurShortcuts();
    log(" KWin unloaded Kivrel's script");
}

bool KWinScriptHost::present() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->generation != 0 && state_->responsive;
}

std::string KWinScriptHost::api() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->api;
}

std::optional<std::string> KWinScriptHost::request(const std::string& name,
                                                   const std::string& arguments, int timeoutMs) {
    return enqueue(name, arguments, timeoutMs, true);
}

// True means the command was queued for a connected script, not that it was carried out: enqueue()
// returns an empty string without waiting.
bool KWinScriptHost::send(const std::string& name, const std::string& arguments) {
    return enqueue(name, arguments, 0, false).has_value();
}

std::optional<std::string> KWinScriptHost::enqueue(const std::string& name,
                                                   const std::string& arguments, int timeoutMs,
                                                   bool wait) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    if (state_->generation == 0 || !state_->responsive) return std::nullopt;
    const int generation = state_->generation;
    const int sequence = state_->nextSequence++;
    state_->pending.push_back(
        {sequence, QString::fromStdString(name), QString::fromStdString(arguments)});
    // Registered under the same lock that sends the command, so an answer cannot arrive before its
    // number is known.
    if (wait) state_->awaited.insert(sequence);
    // The held poll takes the whole unacknowledged list, not just the new command. Without a held
    // poll nothing is sent now, and the next Poll picks the list up.
    state_->replyToHeld(state_->pending);
    if (!wait) return std::string();
    // Waiting releases the mutex, which lets Answer and Hello in. The predicate also ends the wait
    // when the generation changes, since a new script will not answer an old number.
    const bool answered = state_->answered.wait_for(
        lock, std::chrono::milliseconds(timeoutMs),
        [&] { return state_->answers.count(sequence) > 0 || state_->generation != generation; });
    const auto answer = state_->answers.find(sequence);
    if (answered && answer != state_->answers.end()) {
        std::string result = std::move(answer->second);
        state_->answers.erase(answer);
        return result;
    }
    // From now on an answer to this number is dropped as late. The command stays in pending, so a
    // later poll of the same script still receives it.
    state_->awaited.erase(sequence);
    // Another generation means a new script or none, and the timeout says nothing about it, so
    // responsive is left alone.
    if (state_->generation != generation) return std::nullopt;
    // Not answered: the script counts as gone until it polls again.
    state_->responsive = false;
    // The log callback runs without the mutex, which is not recursive: a callback that asked
    // present() would otherwise lock up.
    lock.unlock();
    log(" Kivrel's KWin script did not answer " + name + " in " + std::to_string(timeoutMs) +
        " ms");
    return std::nullopt;
}

// For the agent's event loop to watch for reading. The host owns it and closes it in the
// destructor, so callers must not close it.
int KWinScriptHost::eventDescriptor() const {
    return state_->eventFd;
}

std::vector<KWinScriptHost::Event> KWinScriptHost::takeEvents() {
    // The descriptor is drained before the events are taken. An event posted in between is taken
    // now and costs one empty wake-up later; in the reverse order its signal would be eaten and
    // the event left lying.
    std::uint64_t count = 0;
    while (::read(state_->eventFd, &count, sizeof count) > 0) {
    }
    const std::lock_guard<std::mutex> lock(state_->mutex);
    return std::exchange(state_->events, {});
}

}  // namespace kivrel
