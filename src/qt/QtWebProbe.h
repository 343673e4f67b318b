#pragma once

#include "platform/WebProbe.h"

namespace kivrel {

/// The probe as a HEAD request through QtNetwork, waited for in a local event loop for
/// at most `timeoutMs` (the platform's default of waiting for ever would freeze the
/// agent behind an address that never answers).
class QtWebProbe : public WebProbe {
public:
    explicit QtWebProbe(int timeoutMs = 5000) : timeoutMs_(timeoutMs) {}
    bool httpIsValid(const std::string& url) override;

private:
    int timeoutMs_;
};

}  // namespace kivrel
