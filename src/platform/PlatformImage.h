#pragma once

namespace kivrel {

/// An image the platform made (an application icon, a window's content). The logic
/// only holds it and hands it to the views.
class PlatformImage {
public:
    virtual ~PlatformImage() = default;
};

}  // namespace kivrel
