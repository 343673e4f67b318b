#pragma once

#include <cstdint>
#include <optional>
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
    /// The whole file; nothing when it cannot be read.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    /// The user's home folder.
    virtual std::string homeFolder() = 0;
};

}  // namespace kivrel
