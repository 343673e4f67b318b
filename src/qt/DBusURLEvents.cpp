#include "qt/DBusURLEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "linux/DesktopEntry.h"
#include "linux/LocalFiles.h"
#include "linux/UserFolders.h"

namespace kivrel {

namespace {

constexpr char kDefaultsSection[] = "[Default Applications]";

/// The user's mimeapps.list with `key=value` set in its default-applications section;
/// every other line is kept as it was.
std::string withDefault(const std::string& list, const std::string& key, const std::string& value) {
    std::istringstream in(list);
    std::string out, line;
    bool inSection = false, done = false;
    while (std::getline(in, line)) {
        const bool header = !line.empty() && line[0] == '[';
        if (header && inSection && !done) {
            out += key + "=" + value + "\n";
            done = true;
        }
        if (header) inSection = line == kDefaultsSection;
        if (inSection && line.rfind(key + "=", 0) == 0) {
            if (!done) out += key + "=" + value + "\n";
            done = true;
            continue;
        }
        out += line + "\n";
    }
    if (!done) {
        if (!inSection) out += std::string(out.empty() ? "" : "\n") + kDefaultsSection + "\n";
        out += key + "=" + value + "\n";
    }
    return out;
}

bool isSafeName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

}  // namespace

DBusURLEvents::DBusURLEvents(std::string program) : program_(std::move(program)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots);
}

bool DBusURLEvents::setDefaultHandlerForURLScheme(const std::string& scheme,
                                                  const std::string& bundleIdentifier) {
    if (!isSafeName(scheme) || !isSafeName(bundleIdentifier)) return false;
    const std::string applications = UserFolders::dataHome() + "/applications";
    const std::string entryName = bundleIdentifier + ".desktop";
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Kivrel\n"
        "Exec=" +
        DesktopEntry::quoteExecArgument(program_) +
        " %u\n"
        "TryExec=" +
        DesktopEntry::escapeValue(program_) +
        "\n"
        "MimeType=x-scheme-handler/" +
        scheme +
        ";\n"
        "NoDisplay=true\n";
    if (!UserFolders::makeFolders(applications) ||
        !LocalFiles::write(applications + "/" + entryName, entry))
        return false;
    const std::string config = UserFolders::configHome();
    // A list that is a link (dotfile managers keep it elsewhere) is written where the link
    // leads, so that the link stays.
    std::error_code error;
    const std::filesystem::path listPath =
        std::filesystem::weakly_canonical(config + "/mimeapps.list", error);
    if (error) return false;
    std::string list;
    if (std::filesystem::exists(listPath, error)) {
        // Unreadable (or no file at all): the user's other choices are in it; leave it as
        // it is rather than write a list without them.
        std::ifstream in(listPath);
        if (!std::filesystem::is_regular_file(listPath, error) || !in) return false;
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
    }
    const std::string updated = withDefault(list, "x-scheme-handler/" + scheme, entryName);
    if (updated == list) return true;
    return UserFolders::makeFolders(listPath.parent_path().string()) &&
           LocalFiles::write(listPath.string(), updated);
}

void DBusURLEvents::OpenURL(const QString& url) {
    deliver(url.toStdString());
}

void DBusURLEvents::deliver(const std::string& url) {
    waiting_.push_back(url);
    // After the call has been answered: an alert does not keep the caller waiting.
    QTimer::singleShot(0, this, [this] { handleNext(); });
}

void DBusURLEvents::handleNext() {
    if (handling_) return;  // the one being handled takes the next when it is done
    handling_ = true;
    while (!waiting_.empty()) {
        const std::string url = waiting_.front();
        waiting_.pop_front();
        if (handler_) handler_(url);
    }
    handling_ = false;
}

bool DBusURLEvents::sendToRunningAgent(const std::string& busName, const std::string& url,
                                       std::string& error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        error = "no session bus";
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromStdString(busName), kPath, kInterface, kMethod);
    call << QString::fromStdString(url);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error = reply.errorMessage().toStdString();
        return false;
    }
    return true;
}

}  // namespace kivrel
