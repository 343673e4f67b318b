#pragma once

#include <functional>
#include <string>

namespace kivrel {

/// Addresses of a scheme of the program's own, handed to it by the desktop.
class URLEvents {
public:
    using Handler = std::function<void(const std::string& url)>;
    virtual ~URLEvents() = default;
    /// Makes the application with this identifier the desktop's default handler of the
    /// scheme. False when that cannot be recorded.
    virtual bool setDefaultHandlerForURLScheme(const std::string& scheme,
                                               const std::string& bundleIdentifier) = 0;
    /// Every address that arrives from now on goes to the handler, one at a time.
    virtual void setHandler(Handler handler) = 0;
};

}  // namespace kivrel
