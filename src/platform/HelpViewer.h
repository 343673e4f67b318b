#pragma once

#include <string>

namespace kivrel {

/// The desktop's help viewer: help books that bundles carry, opened at a topic.
class HelpViewer {
public:
    static constexpr int kNoError = 0;
    static constexpr int kFileNotFound = -43;

    virtual ~HelpViewer() = default;
    /// Registers the help book of the bundle with that identifier; kNoError, or why not
    /// (kFileNotFound when the bundle or its book cannot be found).
    virtual int registerHelpBook(const std::string& bundleIdentifier) = 0;
    /// Opens the book at the anchor (its first page for an empty anchor).
    virtual bool openHelpAnchor(const std::string& anchor, const std::string& book) = 0;
};

}  // namespace kivrel
