#pragma once

#include <string>

#include "platform/PlatformImage.h"

namespace kivrel {

/// An image of the simulated desktop: only a description of what it shows.
class SimImage : public PlatformImage {
public:
    explicit SimImage(std::string what) : what_(std::move(what)) {}
    const std::string& what() const { return what_; }

private:
    std::string what_;
};

}  // namespace kivrel
