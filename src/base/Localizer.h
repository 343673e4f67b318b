#pragma once

#include <functional>
#include <string>

namespace kivrel {

/// Looks up the text shown to the user for an English text; empty when there is no
/// translation (or no catalogue at all).
using Localizer = std::function<std::string(const std::string& english)>;

/// The translation of the text, or the English text itself when there is none.
inline std::string localizedText(const Localizer& localize, const std::string& english) {
    if (!localize) return english;
    std::string translated = localize(english);
    return translated.empty() ? english : translated;
}

}  // namespace kivrel
