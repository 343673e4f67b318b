#include "kwin/KWinKeyboard.h"

#include <algorithm>

#include "kwin/KWinChords.h"

namespace kivrel {

KWinKeyboard::KWinKeyboard(SetChords setChords)
    : setChords_(std::move(setChords)), layout_(XkbKeyboardLayout::fromNames("")), keys_(taps_) {}

KWinKeyboard::~KWinKeyboard() = default;

std::unique_ptr<EventTap> KWinKeyboard::createTap(KeyEventType type, bool listenOnly,
                                                  Callback callback) {
    return taps_.create(type, listenOnly, std::move(callback));
}

std::optional<char16_t> KWinKeyboard::characterForKeyCode(std::uint16_t keyCode) {
    return layout_ ? layout_->characterForKeyCode(keyCode) : std::nullopt;
}

void KWinKeyboard::refresh() {
    // Modifier changes were held back while a modal panel ran: the taps learn the
    // modifiers held now.
    if (taps_.gate().modifiersOwed()) keys_.changeFlags(keys_.heldFlags());
    if (!present_) return;
    static const std::vector<std::int32_t> kNone;
    const std::uint32_t flags = activation_ ? activation_() : 0;
    const std::vector<std::int32_t>& keys = grabbed_ ? *grabbed_ : kNone;
    if (boundOnce_ && flags == boundFlags_ && keys == boundKeys_) return;
    // Asked once per change: a script that does not answer is not asked again each turn
    // (a script that comes back says Hello, and is asked then).
    boundOnce_ = true;
    boundFlags_ = flags;
    boundKeys_ = keys;
    bound_.clear();
    std::vector<std::string> sequences;
    for (const KWinChords::Chord& c : KWinChords::chords(flags, keys)) {
        sequences.push_back(c.sequence);
        bound_[c.sequence] = c.keyCode;
    }
    const std::optional<std::vector<std::string>> refused = setChords_(sequences);
    refused_ = refused.value_or(std::vector<std::string>{});
    for (const std::string& sequence : refused_) bound_.erase(sequence);
}

void KWinKeyboard::scriptPresent(bool present) {
    present_ = present;
    // A new script knows no chord of the agent's; one that went took them with it.
    boundOnce_ = false;
    if (!present) {
        bound_.clear();
        refused_.clear();
        if (keys_.heldFlags()) keys_.changeFlags(0);
    }
}

void KWinKeyboard::chordPressed(const std::string& sequence) {
    const auto chord = bound_.find(sequence);
    if (chord == bound_.end()) return;
    // KWin fires a shortcut with exactly its modifiers held.
    keys_.chord(chord->second, boundFlags_);
}

}  // namespace kivrel
