#pragma once

#include <string>

namespace kivrel {

/// Whether a web address answers.
class WebProbe {
public:
    virtual ~WebProbe() = default;
    /// True exactly when a HEAD request for the address (http or https only) comes back
    /// with the HTTP status 200, redirects followed; anything else, an error or no
    /// answer within a few seconds is false.
    virtual bool httpIsValid(const std::string& url) = 0;
};

}  // namespace kivrel
