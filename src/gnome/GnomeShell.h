#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gnome/GnomeOverlay.h"
#include "gnome/GnomeRecords.h"

namespace kivrel {

/// The agent's client of Kivrel's GNOME Shell extension (org.kivrel.Shell1.xml: bus name
/// org.kivrel.Shell, object /org/kivrel/Shell), on a session bus connection of its own.
/// It follows the extension's name with a service watcher (no polling): it is present
/// once the name has an owner that serves the interface's version. Calls wait for their
/// answer; a failed call is logged and answers nothing. The signals come through Qt's
/// event loop and are handed to the handlers.
class GnomeShell : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const std::string&)>;
    struct Handlers {
        std::function<void(bool present)> presence;
        std::function<void(const std::string& accelerator, std::uint32_t mask, std::uint32_t time)>
            chordPressed;
        std::function<void(std::uint32_t keycode, std::uint32_t keysym, std::uint32_t mask,
                           bool pressed, std::uint32_t time)>
            key;
    };

    static constexpr char kService[] = "org.kivrel.Shell";
    static constexpr char kPath[] = "/org/kivrel/Shell";
    static constexpr char kInterface[] = "org.kivrel.Shell1";
    static constexpr std::uint32_t kVersion = 1;
    /// The signatures this client reads, as the interface file declares them.
    static constexpr char kWindowsSignature[] = "a(tiiiisssuiibbb)";
    static constexpr char kMonitorsSignature[] = "a(iiiidb)";
    static constexpr char kChordPressedSignature[] = "suu";
    static constexpr char kKeySignature[] = "uuubu";

    /// Connects to the session bus; nothing, with the reason, when it cannot.
    static std::unique_ptr<GnomeShell> open(std::string& error, Log log);
    GnomeShell(QDBusConnection connection, Log log);
    ~GnomeShell() override;

    /// Handlers are called from now on; `presence` at once with the current state.
    void setHandlers(Handlers handlers);
    bool present() const { return present_; }

    std::optional<std::vector<GnomeWindowRecord>> listWindows();
    std::optional<std::vector<GnomeMonitorRecord>> listMonitors();
    bool activate(std::uint64_t id);
    /// Binds the accelerators (replacing those bound before); false when the call failed.
    bool setChords(const std::vector<std::string>& accelerators);
    bool beginKeyboard();
    void endKeyboard();
    /// Shows the overlay as the record says (replacing what was shown); false when the
    /// shell did not take it.
    bool showOverlay(const GnomeOverlayRecord& overlay);
    void hideOverlay();

private slots:
    void registered();
    void unregistered();
    void onChordPressed(const QString& accelerator, uint mask, uint time);
    void onKey(uint keycode, uint keysym, uint mask, bool pressed, uint time);

private:
    /// Looks whether the name has an owner with the right version.
    void lookAgain();
    void setPresent(bool present);
    std::optional<QDBusMessage> call(const char* method, const QList<QVariant>& arguments = {});
    void log(const std::string& line) const {
        if (log_) log_(line);
    }

    QDBusConnection connection_;
    Log log_;
    QDBusServiceWatcher watcher_;
    Handlers handlers_;
    bool present_ = false;
    bool toldHowToEnable_ = false;
};

}  // namespace kivrel
