#pragma once

#include <map>

#include "platform/WebProbe.h"

namespace kivrel {

/// Web addresses and the status each answers with; an address not listed does not
/// answer at all.
class SimWebProbe : public WebProbe {
public:
    void setStatus(const std::string& url, int status) { statuses_[url] = status; }
    bool httpIsValid(const std::string& url) override {
        auto it = statuses_.find(url);
        return it != statuses_.end() && it->second == 200;
    }

private:
    std::map<std::string, int> statuses_;
};

}  // namespace kivrel
