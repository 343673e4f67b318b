/*
 * Talks to the shell extension over D-Bus with blocking calls, and passes its signals on to the
 * handlers. `present_` gates the traffic: `lookAgain` sets it after reading the interface version,
 * the service watcher clears it when the name loses its owner, and `call` sends nothing while it
 * is false. The public methods go through `call` and turn a missing answer into an empty optional,
 * false or no action. The constructor does not look for the extension, so `setHandlers` must run
 * to find one that is already there.
 */
#include "gnome/GnomeShell.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QStringList>
#include <iostream>

namespace kivrel {

namespace {

// Qt keeps connections by name: `connectToBus` with a name in use returns that same connection,
// and `disconnectFromBus` takes the name to drop it.
constexpr char kConnectionName[] = "kivrel-gnome-shell";
/// The shell answers from its compositor thread: a call that takes longer than this
/// finds it stuck, and the agent goes on without the answer.
constexpr int kCallTimeoutMs = 3000;

constexpr char kHowToEnable[] =
    "Kivrel's GNOME Shell extension is not running: enable it with \"gnome-extensions enable "
    "kivrel@kivrel.org\" (a newly installed extension loads at the next login on Wayland). "
    "The agent waits for it.";

}  // namespace

std::unique_ptr<GnomeShell> GnomeShell::open(std::string& error, Log log) {
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (!connection.isConnected()) {
        error = "cannot reach the session bus, through which GNOME Shell's extension answers (" +
                connection.lastError().message().toStdString() + ")";
        // A failed connection is kept under its name too. Dropping it lets a later `open` try
        // afresh; the error text has to be read before that.
        QDBusConnection::disconnectFromBus(kConnectionName);
        return nullptr;
    }
    return std::make_unique<GnomeShell>(connection, std::move(log));
}

// `watcher_` is built from `connection_`, not from the moved parameter, so `connection_` must stay
// declared before it in the class.
GnomeShell::GnomeShell(QDBusConnection connection, Log log)
    : connection_(std::move(connection)),
      log_(std::move(log)),
      watcher_(
          kService, connection_,
          QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this,
                     &GnomeShell::registered);
    QObject::connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                     &GnomeShell::unregistered);
    // The extension sends its signals to its client alone.
    connection_.connect(kService, kPath, kInterface, "ChordPressed", this,
                        SLOT(onChordPressed(QString, uint, uint)));
    connection_.connect(kService, kPath, kInterface, "Key", this,
                        SLOT(onKey(uint, uint, uint, bool, uint)));
}

GnomeShell::~GnomeShell() {
    QDBusConnection::disconnectFromBus(connection_.name());
}

void GnomeShell::setHandlers(Handlers handlers) {
    // Stored before the look, so that a change of presence found by it already reaches the new
    // handlers.
    handlers_ = std::move(handlers);
    lookAgain();
    // Told at most once per object, however often the extension goes or handlers are replaced. It
    // goes to stderr as well because `log` drops lines when no log function was given.
    if (!present_ && !toldHowToEnable_) {
        toldHowToEnable_ = true;
        log(std::string(" ") + kHowToEnable);
        std::cerr << "KivrelAgent: " << kHowToEnable << "\n";
    }
}

// An owner of the name is not enough: the version is read before the extension counts as present.
void GnomeShell::registered() {
    lookAgain();
}

void GnomeShell::unregistered() {
    setPresent(false);
}

// Reads the `Version` property and derives the presence from it. The request goes straight to
// `connection_`, since `call` refuses to send while `present_` is false, which is the very state
// this has to end.
void GnomeShell::lookAgain() {
    const QDBusMessage get =
        QDBusMessage::createMethodCall(kService, kPath, "org.freedesktop.DBus.Properties", "Get");
    QDBusMessage m = get;
    m.setArguments({QString(kInterface), QString("Version")});
    const QDBusMessage reply = connection_.call(m, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // No owner (the usual case before the extension runs): nothing to log.
        setPresent(false);
        return;
    }
    // `Get` wraps the value in a variant, hence the two steps. A missing or non-numeric value
    // becomes 0, which differs from `kVersion` and so counts as a wrong version.
    const uint version = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
    // The match is exact, so a newer version is turned down like an older one.
    if (version != kVersion) {
        log(" GNOME Shell's Kivrel extension speaks version " + std::to_string(version) +
            " of org.kivrel.Shell1; this agent speaks " + std::to_string(kVersion));
        setPresent(false);
        return;
    }
    setPresent(true);
}

void GnomeShell::setPresent(bool present) {
    // Repeated reports of the same state stop here, so the log and the handler see changes only.
    if (present == present_) return;
    // Set before the handler runs, so a handler that calls back into this object on arrival gets
    // its calls through.
    present_ = present;
    log(present ? " GNOME Shell's Kivrel extension is there"
                : " GNOME Shell's Kivrel extension went away");
    if (handlers_.presence) handlers_.presence(present);
}

void GnomeShell::onChordPressed(const QString& accelerator, uint mask, uint time) {
    log(" GNOME Shell: chord " + accelerator.toStdString() + " mask " + std::to_string(mask));
    if (handlers_.chordPressed) handlers_.chordPressed(accelerator.toStdString(), mask, time);
}

void GnomeShell::onKey(uint keycode, uint keysym, uint mask, bool pressed, uint time) {
    // Not logged: while the keyboard is taken, what is typed is no business of the log.
    if (handlers_.key) handlers_.key(keycode, keysym, mask, pressed, time);
}

// The one way to the extension's own methods. It yields a reply message or nothing, and logs the
// failure itself, so callers log only when they have a reply. A failed call leaves `present_` as
// it was.
std::optional<QDBusMessage> GnomeShell::call(const char* method, const QList<QVariant>& arguments) {
    if (!present_) return std::nullopt;
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    m.setArguments(arguments);
    // Blocks the calling thread for up to `kCallTimeoutMs`; Qt runs no event loop meanwhile, so
    // signals that arrive are handled afterwards.
    const QDBusMessage reply = connection_.call(m, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        log(std::string(" GNOME Shell's ") + method + " failed: " +
            reply.errorName().toStdString() + " " + reply.errorMessage().toStdString());
        return std::nullopt;
    }
    return reply;
}

std::optional<std::vector<GnomeWindowRecord>> GnomeShell::listWindows() {
    const std::optional<QDBusMessage> reply = call("ListWindows");
    // The signature check makes sure that the single array argument read below exists and has the
    // expected fields. Nothing returned means the list is unknown, while an empty vector means the
    // shell reported no windows.
    if (!reply || reply->signature() != kWindowsSignature) return std::nullopt;
    const QDBusArgument list = reply->arguments().at(0).value<QDBusArgument>();
    std::vector<GnomeWindowRecord> windows;
    list.beginArray();
    while (!list.atEnd()) {
        GnomeWindowRecord w;
        // `QDBusArgument` extracts into Qt's own types, so the id and the texts pass through
        // locals before they go into the record.
        qulonglong id = 0;
        QString title, wmClass, appId;
        list.beginStructure();
        // The order must follow `kWindowsSignature`: t is the id, iiii the frame, sss the texts, u
        // the pid, ii workspace and monitor, bbb the flags.
        list >> id >> w.x >> w.y >> w.width >> w.height >> title >> wmClass >> appId >> w.pid >>
            w.workspace >> w.monitor >> w.minimized >> w.onCurrentWorkspace >> w.above;
        list.endStructure();
        w.id = id;
        w.title = title.toStdString();
        w.wmClass = wmClass.toStdString();
        w.appId = appId.toStdString();
        windows.push_back(std::move(w));
    }
    list.endArray();
    return windows;
}

std::optional<std::vector<GnomeMonitorRecord>> GnomeShell::listMonitors() {
    const std::optional<QDBusMessage> reply = call("ListMonitors");
    // As for the windows, a reply of another shape is no answer. The reads below follow
    // `kMonitorsSignature`: four integers, the scale as a double, then the primary flag.
    if (!reply || reply->signature() != kMonitorsSignature) return std::nullopt;
    const QDBusArgument list = reply->arguments().at(0).value<QDBusArgument>();
    std::vector<GnomeMonitorRecord> monitors;
    list.beginArray();
    while (!list.atEnd()) {
        GnomeMonitorRecord m;
        list.beginStructure();
        list >> m.x >> m.y >> m.width >> m.height >> m.scale >> m.primary;
        list.endStructure();
        monitors.push_back(m);
    }
    list.endArray();
    return monitors;
}

bool GnomeShell::activate(std::uint64_t id) {
    // The cast makes the argument a D-Bus 64-bit unsigned integer. The result is false both when
    // the call fails and when the shell answers false.
    const std::optional<QDBusMessage> reply =
        call("Activate", {QVariant::fromValue(static_cast<qulonglong>(id))});
    return reply && reply->arguments().value(0).toBool();
}

bool GnomeShell::setChords(const std::vector<std::string>& accelerators) {
    QStringList list;
    for (const std::string& a : accelerators) list << QString::fromStdString(a);
    const std::optional<QDBusMessage> reply = call("SetChords", {list});
    // Only a failed call gives false; refused chords are logged and the result is still true.
    if (!reply) return false;
    const QStringList refused = reply->arguments().value(0).toStringList();
    // A chord the shell could not bind is told; the others work.
    if (!refused.isEmpty())
        log(" GNOME Shell refused the chords " + refused.join(", ").toStdString());
    return true;
}

bool GnomeShell::beginKeyboard() {
    const std::optional<QDBusMessage> reply = call("BeginKeyboard");
    // False covers a failed call and a refusal alike; the line below is logged just for an answer,
    // as `call` has already logged a failure.
    const bool taken = reply && reply->arguments().value(0).toBool();
    if (reply)
        log(taken ? " GNOME Shell gave the agent the keyboard"
                  : " GNOME Shell could not give the agent the keyboard");
    return taken;
}

void GnomeShell::endKeyboard() {
    if (call("EndKeyboard")) log(" GNOME Shell has the keyboard back");
}

bool GnomeShell::showOverlay(const GnomeOverlayRecord& o) {
    // Each value travels as a variant with its own D-Bus type, so changing a field's C++ type in
    // the record changes what the extension receives.
    QVariantMap scene{
        {"x", o.x},
        {"y", o.y},
        {"width", o.width},
        {"height", o.height},
        {"stroke", o.stroke},
        {"fill", o.fill},
        {"line-width", o.lineWidth},
        {"corner-radius", o.cornerRadius},
        {"ease", o.easeMs},
    };
    // An empty file name leaves out all the panel's keys, sizes and stride included, so the scene
    // goes out as an outline alone.
    if (!o.panelFile.empty()) {
        scene.insert({{"panel-file", QString::fromStdString(o.panelFile)},
                      {"panel-x", o.panelX},
                      {"panel-y", o.panelY},
                      {"panel-width", o.panelWidth},
                      {"panel-height", o.panelHeight},
                      {"pixel-width", o.pixelWidth},
                      {"pixel-height", o.pixelHeight},
                      {"stride", o.stride}});
    }
    const std::optional<QDBusMessage> reply = call("ShowOverlay", {scene});
    const bool shown = reply && reply->arguments().value(0).toBool();
    if (reply)
        log(shown ? " GNOME Shell shows the overlay on (" + std::to_string(o.x) + ", " +
                        std::to_string(o.y) + ", " + std::to_string(o.width) + ", " +
                        std::to_string(o.height) + ")" +
                        (o.easeMs ? " easing over " + std::to_string(o.easeMs) + " ms" : "")
                  : " GNOME Shell could not show the overlay");
    return shown;
}

void GnomeShell::hideOverlay() {
    // While the extension is absent nothing is sent or logged, so this may be called with no
    // overlay shown.
    if (call("HideOverlay")) log(" GNOME Shell took the overlay away");
}

}  // namespace kivrel
