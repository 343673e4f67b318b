#include "qt/QtHelpViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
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
    if (bundleIdentifier != identifier_) return kFileNotFound;
    LinuxBundles bundles;
    const std::string book =
        ValueConversions::stringFor(bundles.infoDictionary(bundle_), "CFBundleHelpBookName");
    if (book.empty() ||
        !QFileInfo(QString::fromStdString(bookFolder(book) + "/index.html")).isFile())
        return kFileNotFound;
    Value::Dictionary all;
    if (auto stored = preferences_.copyValue(kRegisteredBooks, domain_))
        if (const Value::Dictionary* d = stored->asDictionary()) all = *d;
    all[identifier_] = Value::array({Value::dictionary(
        {{"id", Value::string(book)}, {"path", Value::string(bookFolder(book))}})});
    preferences_.setValue(kRegisteredBooks, Value::dictionary(std::move(all)), domain_);
    preferences_.synchronize(domain_);
    return kNoError;
}

bool QtHelpViewer::openHelpAnchor(const std::string& anchor, const std::string& book) {
    QUrl page = QUrl::fromLocalFile(QString::fromStdString(bookFolder(book) + "/index.html"));
    if (!anchor.empty()) page.setFragment(QString::fromStdString(anchor));
    return QDesktopServices::openUrl(page);
}

}  // namespace kivrel
