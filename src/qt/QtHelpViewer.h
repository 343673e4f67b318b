#pragma once

#include <string>

#include "platform/HelpViewer.h"
#include "platform/Preferences.h"

namespace kivrel {

/// Help books as HTML pages in a bundle's resources (Contents/Resources/BOOK/index.html),
/// opened in the desktop's browser. The registrations are kept in a settings domain as
/// {identifier: [{"id": book, "path": folder}]}.
class QtHelpViewer : public HelpViewer {
public:
    /// Knows one bundle: the one with that identifier at that path.
    QtHelpViewer(Preferences& preferences, std::string domain, std::string bundleIdentifier,
                 std::string bundlePath);

    int registerHelpBook(const std::string& bundleIdentifier) override;
    bool openHelpAnchor(const std::string& anchor, const std::string& book) override;

    /// A page that sends the browser on to `target`, fragment and all: desktop handlers
    /// (xdg-open) open a file address as a file and drop its fragment, so a page at an
    /// anchor is opened through this one.
    static std::string forwardingPage(const std::string& target);

private:
    std::string bookFolder(const std::string& book) const;

    Preferences& preferences_;
    std::string domain_;
    std::string identifier_;
    std::string bundle_;
};

}  // namespace kivrel
