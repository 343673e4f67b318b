#pragma once

#include <string>

#include "base/Value.h"

namespace kivrel {

/// The program's own bundle and the files around it.
class Bundles {
public:
    virtual ~Bundles() = default;
    /// The path of the running program's bundle (the agent's .app folder).
    virtual std::string mainBundlePath() = 0;
    virtual bool fileExists(const std::string& path) = 0;
    /// The information dictionary of the bundle at that path; empty when it has none.
    virtual Value::Dictionary infoDictionary(const std::string& bundlePath) = 0;
};

}  // namespace kivrel
