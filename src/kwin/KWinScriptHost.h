#pragma once

#include <QDBusConnection>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kivrel {

/// Kivrel's KWin script, seen from the agent: it loads the script into KWin (org.kde.KWin
/// /Scripting) and unloads it again, and serves the object the script speaks to
/// (org.kivrel.KWinScript1.xml beside the script: bus name org.kivrel.KWinScript, object
/// /org/kivrel/KWinScript), on a session bus connection of its own.
///
/// A KWin script cannot be called, only call out: it says Hello, then long-polls, and the
/// agent answers a poll when it has commands for the script. The object lives in a thread
/// of its own, so that the agent can wait for a command's answer (`request`) while the
/// script's calls are still handled; the rest of the host is the agent's thread's. What
/// the script tells of itself (Hello, a chord pressed, the windows or screens changed)
/// queues up as events, and the event descriptor becomes readable (`takeEvents`).
///
/// Every Hello gets a generation never handed out before (the first one drawn at random,
/// so that a script of an earlier agent never carries it): a call of another generation
/// is stale, and a stale poll is answered with Stop alone. A script that lets a request
/// go unanswered counts as gone until it polls again: the agent does not wait for each
/// of its requests in turn.
class KWinScriptHost {
public:
    using Log = std::function<void(const std::string&)>;

    /// What the script told the agent.
    struct Event {
        enum Kind {
            kHello,           // a script (again) said Hello: what the agent set up is gone
            kChordPressed,    // `text` is the shortcut
            kWindowsChanged,  // a window was added or removed
            kScreensChanged,
            kLog,  // a line for the agent's log, from the object's thread
        } kind = kHello;
        std::string text;
    };

    static constexpr char kService[] = "org.kivrel.KWinScript";
    static constexpr char kPath[] = "/org/kivrel/KWinScript";
    static constexpr char kInterface[] = "org.kivrel.KWinScript1";
    static constexpr int kVersion = 1;
    /// The name the script is loaded under in KWin, and its shortcuts' prefix.
    static constexpr char kPluginName[] = "kivrel";
    static constexpr char kShortcutPrefix[] = "Kivrel: ";
    /// The interface file's in-signatures.
    static constexpr char kHelloSignature[] = "is";
    static constexpr char kPollSignature[] = "ii";
    static constexpr char kAnswerSignature[] = "iis";
    static constexpr char kChordPressedSignature[] = "is";
    static constexpr char kChangedSignature[] = "i";
    static constexpr char kCommandsSignature[] = "a(iss)";
    /// How long a poll is held without a command (the interface file's 10 s).
    static constexpr int kHoldMs = 10000;
    /// How long the agent waits for a command's answer.
    static constexpr int kAnswerMs = 1500;

    /// The script's folder (its KPackage: metadata.json, contents/code/main.js and the
    /// interface file); connects to the session bus and finds KWin there. Nothing, with
    /// the reason, when either is missing.
    static std::unique_ptr<KWinScriptHost> open(const std::string& scriptFolder, std::string& error,
                                                Log log);
    KWinScriptHost(QDBusConnection connection, std::string scriptFolder, Log log);
    ~KWinScriptHost();
    KWinScriptHost(const KWinScriptHost&) = delete;
    KWinScriptHost& operator=(const KWinScriptHost&) = delete;

    /// Serves the object and loads the script into KWin, replacing one left by an agent
    /// that did not end (and its shortcuts); false, logged, when KWin refused.
    bool load();
    /// Stops the script (it takes its shortcuts back), unloads it, and unregisters what
    /// shortcuts of the script's are still left.
    void unload();

    /// Whether a script said Hello and answers.
    bool present() const;
    /// The API the script found ("5" or "6"); empty before its Hello.
    std::string api() const;
    /// Sends a command and waits for its answer (JSON text); nothing when no script
    /// answers in time.
    std::optional<std::string> request(const std::string& name, const std::string& arguments = {},
                                       int timeoutMs = kAnswerMs);
    /// Sends a command without waiting for its answer; false when no script is there.
    bool send(const std::string& name, const std::string& arguments = {});

    /// Readable when events are waiting.
    int eventDescriptor() const;
    /// The events that came since the last look, oldest first.
    std::vector<Event> takeEvents();

    /// The names of the shortcuts of KWin's component in kglobalaccel that are ours.
    std::vector<std::string> ourShortcuts();

    struct State;
    class Conversation;

private:
    std::optional<QDBusMessage> callKWin(const QString& service, const QString& path,
                                         const QString& interface, const QString& method,
                                         const QList<QVariant>& arguments = {});
    std::optional<QDBusMessage> scripting(const QString& method,
                                          const QList<QVariant>& arguments = {});
    /// Unregisters every shortcut of ours from kglobalaccel.
    void removeOurShortcuts();
    std::optional<std::string> enqueue(const std::string& name, const std::string& arguments,
                                       int timeoutMs, bool wait);
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    QDBusConnection connection_;
    std::string folder_;
    Log log_;
    std::shared_ptr<State> state_;
    QThread thread_;
    std::unique_ptr<Conversation> conversation_;
    bool served_ = false;
    bool loaded_ = false;
};

}  // namespace kivrel
