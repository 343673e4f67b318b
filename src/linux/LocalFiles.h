#pragma once

#include "platform/Files.h"

namespace kivrel {

/// Files on the local disk.
class LocalFiles : public Files {
public:
    /// A temporary file beside the target, written, synced and renamed over it. Its mode:
    /// `mode` when given, else the mode of the file it replaces, else what creating it
    /// would give (0666 less the umask). Nothing is left behind when it fails.
    static bool write(const std::string& path, const void* data, std::size_t size,
                      std::optional<unsigned> mode = std::nullopt);
    static bool write(const std::string& path, const std::string& text) {
        return write(path, text.data(), text.size());
    }

    /// Files the user chose to save (the debugging capture's picture of the screen and
    /// window list): readable by the user alone, whatever the umask.
    bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& data) override {
        return write(path, data.data(), data.size(), 0600);
    }
    std::optional<std::string> readFile(const std::string& path) override;
    std::string homeFolder() override;
};

}  // namespace kivrel
