#pragma once

#include "platform/Files.h"

namespace kivrel {

/// Files on the local disk.
class LocalFiles : public Files {
public:
    /// A temporary file beside the target, written, synced and renamed over it; mode
    /// 0644. Nothing is left behind when it fails.
    static bool write(const std::string& path, const void* data, std::size_t size);
    static bool write(const std::string& path, const std::string& text) {
        return write(path, text.data(), text.size());
    }

    bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& data) override {
        return write(path, data.data(), data.size());
    }
    std::optional<std::string> readFile(const std::string& path) override;
    std::string homeFolder() override;
};

}  // namespace kivrel
