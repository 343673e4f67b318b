/*
 * Makes a labelled image for an existing window, such as "content of window 901", and null for an
 * unknown number.
 */
#include "sim/SimWindowCapture.h"

#include "sim/SimImage.h"

namespace kivrel {

std::shared_ptr<const PlatformImage> SimWindowCapture::captureWindow(std::uint32_t windowID) {
    if (!desktop_.window(windowID)) return nullptr;
    return std::make_shared<SimImage>("content of window " + std::to_string(windowID));
}

}  // namespace kivrel
