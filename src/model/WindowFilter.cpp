/*
 * Decides whether a window may be selected, by testing it against a fixed order of rules and
 * returning the first one that drops it. The name tables feed the owner and title tests, while
 * size, sharing state and level come from the window data and the frame passed in. Nothing is
 * stored between calls. The caller passes the owner name that ownerName gives, so that windows
 * without an owner are tested as "unknown", and can turn the resulting rule into text with
 * describe.
 */
#include "model/WindowFilter.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kivrel {

namespace {

// Applications none of whose windows are selectable.
constexpr std::array<std::string_view, 1> kIgnoredOwners{"MercuryMoverAgent"};

// Applications whose untitled windows are still selectable (the file manager's).
constexpr std::array<std::string_view, 1> kUntitledAllowedOwners{"Finder"};

// Applications whose windows stay selectable above the floating level.
constexpr std::array<std::string_view, 1> kAnyLevelOwners{"Proportional"};

// Views suffice here because the entries below refer to string literals, which live as long as the
// program.
struct OwnerTitle {
    std::string_view owner;
    std::string_view title;
};

// Owner and title pairs that are always dropped (exact, case-sensitive comparison).
// clang-format off
constexpr auto kIgnoredTitles = std::to_array<OwnerTitle>({
    {"System Preferences", "Colors"},
    {"Safari", "Search History"},
    {"SecondBar", "Window"},
    {"Adobe Illustrator CS4", "Artwork"},
    {"Fetch", "DockProgress"},
    {"Skype", "EmoticonsButtonOverlay"},
    {"Microsoft Word", "Microsoft Word"},
    {"Microsoft Word", "Formatting Palette"},
    {"Microsoft Word", "Object Palette"},
    {"Microsoft Word", "Citations"},
    {"Microsoft Word", "Scrapbook"},
    {"Microsoft Word", "Reference Tools"},
    {"Microsoft Word", "Compatability Report"},
    {"Microsoft Word", "Project Palette"},
    {"Microsoft Word", " Formatting Palette "},
    {"Microsoft Word", " Object Palette "},
    {"Microsoft Word", " Citations "},
    {"Microsoft Word", " Scrapbook "},
    {"Microsoft Word", " Reference Tools "},
    {"Microsoft Word", " Compatability Report "},
    {"Microsoft Word", " Project Palette "},
    {"Yahoo! Messenger", "Window"},
});
// clang-format on

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, const std::string& name) {
    // The whole name must match, case included: "Finder" is found, "finder" is not.
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isIgnoredTitle(const std::string& owner, const std::string& title) {
    // Both halves must match in the same entry, so a Safari window titled "Colors" is not dropped
    // by the System Preferences pair.
    return std::any_of(kIgnoredTitles.begin(), kIgnoredTitles.end(),
                       [&](const OwnerTitle& p) { return p.owner == owner && p.title == title; });
}

}  // namespace

std::string WindowFilter::ownerName(const WindowInfo& window) {
    return window.ownerName ? *window.ownerName : "unknown";
}

WindowFilter::Rule WindowFilter::exclusionRule(const std::string& owner, const WindowInfo& window,
                                               const Rect& frame) {
    if (contains(kIgnoredOwners, owner)) return kIgnoredOwner;
    // An absent title and an empty one count alike. A Finder window may pass the next test with no
    // title at all, which is why the title is checked again before it is dereferenced.
    bool untitled = !window.title || window.title->empty();
    if (untitled && !contains(kUntitledAllowedOwners, owner)) return kUntitled;
    if (window.title && isIgnoredTitle(owner, *window.title)) return kIgnoredTitle;
    // Both sides must be under 40: 39 by 39 is dropped, while 39 by 40 or 10 by 300 goes on to the
    // next test.
    if (frame.height < 40 && frame.width < 40) return kTiny;
    if (window.sharingState == 0) return kNotShared;
    // Level 3 itself is kept and level 4 is dropped, unless the owner is in kAnyLevelOwners.
    if (!contains(kAnyLevelOwners, owner) && window.layer > kFloatingWindowLevel)
        return kAboveFloatingLevel;
    return kKept;
}

const char* WindowFilter::describe(Rule rule) {
    switch (rule) {
        case kKept:
            return "kept";
        case kIgnoredOwner:
            return "ignored application";
        case kUntitled:
            return "no title";
        case kIgnoredTitle:
            return "ignored title";
        case kTiny:
            return "smaller than 40 by 40";
        case kNotShared:
            return "not shared";
        case kAboveFloatingLevel:
            return "above the floating level";
    }
    // Reached only by a number cast to Rule that matches no enumerator.
    return "unknown";
}

}  // namespace kivrel
