#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/HelpViewer.h"
#include "platform/Preferences.h"
#include "sim/SimTrace.h"

namespace kivrel {

/// The help viewer: books of bundles it knows, registered in the help domain as the
/// real viewer keeps them ({identifier: [{"id": book}]}), and the topics opened.
class SimHelpViewer : public HelpViewer {
public:
    SimHelpViewer(Preferences& preferences, std::string domain)
        : preferences_(preferences), domain_(std::move(domain)) {}
    void setTrace(SimTrace* trace) { trace_ = trace; }
    /// The bundle with that identifier carries that book.
    void addBook(const std::string& bundleIdentifier, const std::string& book) {
        books_[bundleIdentifier] = book;
    }

    int registerHelpBook(const std::string& bundleIdentifier) override;
    bool openHelpAnchor(const std::string& anchor, const std::string& book) override;

    int registrations = 0;
    /// "book#anchor" of each topic opened.
    std::vector<std::string> opened;

private:
    Preferences& preferences_;
    std::string domain_;
    std::map<std::string, std::string> books_;
    SimTrace* trace_ = nullptr;
};

}  // namespace kivrel
