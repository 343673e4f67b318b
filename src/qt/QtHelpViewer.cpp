/*
 * Registers a bundle's help book in a settings domain and opens its pages in the desktop's
 * browser. Registration and opening build the same folder path from the bundle path and the book
 * name, but opening doesn't look at the registrations, so it works without one. A page at an
 * anchor takes a detour through a small forwarding file; each failure on that detour falls back to
 * opening the book's index page directly.
 */
#include "qt/QtHelpViewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "base/ValueConversions.h"
#include "linux/LinuxBundles.h"

namespace kivrel {

namespace {
constexpr char kRegisteredBooks[] = "RegisteredBooks";
}

QtHelpViewer::QtHelpViewer(Preferences& preferences, std::string domain,
                           std::string bundleIdentifier, std::string bundlePath)
    : preferences_(preferences),
      domain_(std::move(domain)),
      identifier_(std::move(bundleIdentifier)),
      bundle_(std::move(bundlePath)) {}

std::string QtHelpViewer::bookFolder(const std::string& book) const {
    return bundle_ + "/Contents/Resources/" + book;
}

int QtHelpViewer::registerHelpBook(const std::string& bundleIdentifier) {
    // Just the bundle given to the constructor can be registered; another identifier is answered
    // as not found, before any settings are read.
    if (bundleIdentifier != identifier_) return kFileNotFound;
    LinuxBundles bundles;
    const std::string book =
        ValueConversions::stringFor(bundles.infoDictionary(bundle_), "CFBundleHelpBookName");
    // A book counts as present when its index page is a regular file, so a name in the information
    // dictionary without its pages registers nothing.
    if (book.empty() ||
        !QFileInfo(QString::fromStdString(bookFolder(book) + "/index.html")).isFile())
        return kFileNotFound;
    // Starts from what is stored, so that registrations of other identifiers survive the write
    // below. A stored value that isn't a dictionary is replaced by a fresh one.
    Value::Dictionary all;
    if (auto stored = preferences_.copyValue(kRegisteredBooks, domain_))
        if (const Value::Dictionary* d = stored->asDictionary()) all = *d;
    // Replaces this identifier's entry whole, so registering twice leaves one book. With the
    // bundle at /opt/K and the book "Guide", the path becomes /opt/K/Contents/Resources/Guide.
    all[identifier_] = Value::array({Value::dictionary(
        {{"id", Value::string(book)}, {"path", Value::string(bookFolder(book))}})});
    preferences_.setValue(kRegisteredBooks, Value::dictionary(std::move(all)), domain_);
    preferences_.synchronize(domain_);
    return kNoError;
}

bool QtHelpViewer::openHelpAnchor(const std::string& anchor, const std::string& book) {
    QUrl page = QUrl::fromLocalFile(QString::fromStdString(bookFolder(book) + "/index.html"));
    // Without an anchor there is no fragment to lose, so the page needs no forwarding.
    if (anchor.empty()) return QDesktopServices::openUrl(page);
    page.setFragment(QString::fromStdString(anchor));
    // The forwarding page lives in the user's runtime folder, readable by the user alone.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QFile forward(folder + "/kivrel-help.html");
    // An empty folder means that no runtime location is known; the page is then opened directly,
    // with its fragment still in the address.
    if (folder.isEmpty() || !forward.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QDesktopServices::openUrl(page);
    forward.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = forwardingPage(page.toString(QUrl::FullyEncoded).toStdString());
    const bool written = forward.write(text.data(), static_cast<qint64>(text.size())) ==
                         static_cast<qint64>(text.size());
    // Closing flushes the buffered text, so it has to come before the browser is sent to the file.
    forward.close();
    return QDesktopServices::openUrl(written ? QUrl::fromLocalFile(forward.fileName()) : page);
}

std::string QtHelpViewer::forwardingPage(const std::string& target) {
    // The address lands inside double-quoted attributes, twice; unescaped, a quote in it would end
    // the attribute early.
    const std::string attribute = QString::fromStdString(target).toHtmlEscaped().toStdString();
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"refresh\" content=\"0; url=" +
           attribute + "\">\n<title>Kivrel Help</title></head>\n<body><a href=\"" + attribute +
           "\">Kivrel Help</a></body></html>\n";
}

}  // namespace kivrel
