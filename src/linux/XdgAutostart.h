#pragma once

#include "platform/LoginItems.h"

namespace kivrel {

/// Login items as XDG autostart entries: the .desktop files of a folder (by default
/// $XDG_CONFIG_HOME/autostart). An entry's display name is its file name; a bundle is
/// added as "<bundle name without extension>.desktop" starting the bundle's program.
class XdgAutostart : public LoginItems {
public:
    explicit XdgAutostart(std::string folder = {});

    std::optional<std::vector<LoginItem>> snapshot() override;
    bool insertLast(const std::string& path) override;
    bool remove(const LoginItem& item) override;

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace kivrel
