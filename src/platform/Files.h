#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kivrel {

/// Files the user chose.
class Files {
public:
    virtual ~Files() = default;
    /// Writes the file whole or not at all; false when it could not be written.
    virtual bool writeAtomically(const std::string& path,
                                 const std::vector<std::uint8_t>& data) = 0;
    /// The user's home folder.
    virtual std::string homeFolder() = 0;
};

}  // namespace kivrel
