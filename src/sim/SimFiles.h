/*
 * Keeps file contents as bytes in a map keyed by the exact path string, so two spellings of one
 * path are two files. Writes through the interface respect the unwritable set, while putFile lets
 * a test place contents regardless. The screen picture is independent of the files and is returned
 * as last set.
 */
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/Files.h"
#include "platform/ScreenCapture.h"

namespace kivrel {

/// Files written in memory (a test can make a path unwritable), and the screen's
/// picture, which a test can make unavailable.
class SimFiles : public Files, public ScreenCapture {
public:
    bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& data) override {
        // The check comes before the store, so a refused write leaves earlier contents as they
        // were.
        if (unwritable_.count(path)) return false;
        files_[path] = data;
        return true;
    }
    std::string homeFolder() override { return "/home/user"; }
    std::optional<std::string> readFile(const std::string& path) override { return text(path); }
    void putFile(const std::string& path, const std::string& text) {
        files_[path] = std::vector<std::uint8_t>(text.begin(), text.end());
    }
    std::optional<std::vector<std::uint8_t>> capturePNG() override { return screen_; }

    void setUnwritable(const std::string& path) { unwritable_.insert(path); }
    void setScreen(std::optional<std::vector<std::uint8_t>> png) { screen_ = std::move(png); }
    std::optional<std::string> text(const std::string& path) const {
        auto it = files_.find(path);
        // A missing file gives no value; an empty one gives an empty string.
        if (it == files_.end()) return std::nullopt;
        return std::string(it->second.begin(), it->second.end());
    }
    const std::map<std::string, std::vector<std::uint8_t>>& files() const { return files_; }

private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
    std::set<std::string> unwritable_;
    std::optional<std::vector<std::uint8_t>> screen_ =
        std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
};

}  // namespace kivrel
