/*
 * Keeps an XKB layout in step with sway's keyboards and names keys by it, or by
 * `SwayBindings::symbolOf` while no layout is held.
 */
#include "sway/SwayKeymap.h"

#include "sway/SwayBindings.h"

namespace kivrel {

bool SwayKeymap::read(SwayIpc& ipc) {
    std::optional<nlohmann::json> inputs = ipc.request(SwayIpc::kGetInputs);
    return inputs && follow(*inputs);
}

bool SwayKeymap::follow(const nlohmann::json& inputs) {
    if (!inputs.is_array()) return false;
    for (const nlohmann::json& input : inputs) {
        if (!input.is_object()) continue;
        const auto type = input.find("type");
        const auto name = input.find("xkb_active_layout_name");
        if (type == input.end() || *type != "keyboard" || name == input.end() || !name->is_string())
            continue;
        const std::string description = name->get<std::string>();
        // The search ends here, so later keyboards cannot take over: with "German" held, a list of
        // "German", then "French" changes nothing.
        if (description == name_) return false;
        std::unique_ptr<XkbKeyboardLayout> layout = XkbKeyboardLayout::fromDescription(description);
        // The next keyboard is tried; if none yields a layout, the old one and its name stay.
        if (!layout) continue;
        layout_ = std::move(layout);
        name_ = description;
        return true;
    }
    return false;
}

std::optional<std::string> SwayKeymap::symbolName(std::uint16_t keyCode) const {
    return layout_ ? layout_->symbolName(keyCode) : SwayBindings::symbolOf(keyCode);
}

}  // namespace kivrel
