/*
 * Registers help books by merging an entry into a dictionary held in the preferences, and records
 * opened topics in memory and in the trace.
 */
#include "sim/SimHelpViewer.h"

namespace kivrel {

namespace {
constexpr char kRegisteredBooks[] = "RegisteredBooks";
}

int SimHelpViewer::registerHelpBook(const std::string& bundleIdentifier) {
    auto book = books_.find(bundleIdentifier);
    if (book == books_.end()) return kFileNotFound;
    ++registrations;
    // Starting from the stored dictionary keeps other bundles' entries, since the write replaces
    // the whole value. A missing or non-dictionary value starts empty.
    Value::Dictionary all;
    if (auto stored = preferences_.copyValue(kRegisteredBooks, domain_))
        if (const Value::Dictionary* d = stored->asDictionary()) all = *d;
    all[bundleIdentifier] =
        Value::array({Value::dictionary({{"id", Value::string(book->second)}})});
    preferences_.setValue(kRegisteredBooks, Value::dictionary(std::move(all)), domain_);
    return kNoError;
}

bool SimHelpViewer::openHelpAnchor(const std::string& anchor, const std::string& book) {
    opened.push_back(book + "#" + anchor);
    if (trace_) trace_->add("help " + book + "#" + anchor);
    return true;
}

}  // namespace kivrel
