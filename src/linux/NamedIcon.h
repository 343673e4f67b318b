#pragma once

#include <string>

#include "platform/PlatformImage.h"

namespace kivrel {

/// An icon of the desktop's icon theme, by name, with a name to fall back on when the
/// theme has no such icon.
class NamedIcon : public PlatformImage {
public:
    static constexpr char kGenericApplication[] = "application-x-executable";

    NamedIcon(std::string name, std::string fallback = kGenericApplication)
        : name_(std::move(name)), fallback_(std::move(fallback)) {}
    const std::string& name() const { return name_; }
    const std::string& fallback() const { return fallback_; }

private:
    std::string name_;
    std::string fallback_;
};

}  // namespace kivrel
