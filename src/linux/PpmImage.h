#pragma once

#include <optional>
#include <string_view>

#include "linux/ArgbImage.h"

namespace kivrel {

/// Binary PPM pictures (P6, 8 bits a channel), as grim writes them.
class PpmImage {
public:
    /// The picture, opaque; nothing when the data is no such PPM or is cut short.
    static std::optional<ArgbImage> read(std::string_view data);
};

}  // namespace kivrel
