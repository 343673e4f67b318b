#include "gnome/GnomeKeyboard.h"

#include "linux/EvdevKeyMap.h"

namespace kivrel {

namespace {

/// The shell's event clock counts milliseconds.
double secondsOf(std::uint32_t time) {
    return time / 1000.0;
}

}  // namespace

GnomeKeyboard::GnomeKeyboard(Calls calls)
    : calls_(std::move(calls)),
      layout_(XkbKeyboardLayout::fromNames("")),
      // The tap is created enabled and disabled at once: the keyboard is taken or given
      // back before the loop sleeps, not at each switch.
      taps_([this](bool enabled) { tapTakes_ = enabled; }) {}

GnomeKeyboard::~GnomeKeyboard() = default;

std::unique_ptr<EventTap> GnomeKeyboard::createTap(KeyEventType type, bool listenOnly,
                                                   Callback callback) {
    return taps_.create(type, listenOnly, std::move(callback));
}

bool GnomeKeyboard::holdWholeKeyboard(bool hold) {
    held_ = hold;
    if (!hold) return true;
    // While the tap takes keys the shell hands over every key anyway.
    return present_;
}

std::optional<char16_t> GnomeKeyboard::characterForKeyCode(std::uint16_t keyCode) {
    return layout_ ? layout_->characterForKeyCode(keyCode) : std::nullopt;
}

void GnomeKeyboard::refresh() {
    // Modifier changes were held back while a modal panel ran: the taps learn the
    // modifiers held now.
    if (taps_.gate().modifiersOwed()) changeFlags(flags_, -1);
    if (!present_) return;
    static const std::vector<std::int32_t> kNone;
    const std::uint32_t flags = activation_ ? activation_() : 0;
    const std::vector<std::int32_t>& keys = keys_ ? *keys_ : kNone;
    if (!boundOnce_ || flags != boundFlags_ || keys != boundKeys_) {
        // Asked once per change: a shell that refuses is not asked again each turn.
        boundOnce_ = true;
        boundFlags_ = flags;
        boundKeys_ = keys;
        bound_.clear();
        std::vector<std::string> accelerators;
        for (const GnomeChords::Chord& c : GnomeChords::chords(flags, keys)) {
            accelerators.push_back(c.accelerator);
            bound_[c.accelerator] = c.keyCode;
        }
        if (!calls_.setChords(accelerators)) bound_.clear();
    }
    const bool wanted = tapTakes_ || held_;
    if (wanted && !askedForKeyboard_) {
        // Refused (another grab holds the keyboard): asked again at the next selection.
        askedForKeyboard_ = true;
        down_.clear();
        taken_ = calls_.beginKeyboard();
    } else if (!wanted) {
        askedForKeyboard_ = false;
        if (taken_) calls_.endKeyboard();
        taken_ = false;
        down_.clear();
    }
}

void GnomeKeyboard::shellPresent(bool present) {
    present_ = present;
    // A shell that comes (back) knows no chord of the agent's and holds no keyboard; one
    // that goes took both with it.
    boundOnce_ = false;
    bound_.clear();
    taken_ = false;
    askedForKeyboard_ = false;
    down_.clear();
    if (!present && flags_) changeFlags(0, -1);
}

void GnomeKeyboard::end() {
    if (!present_) return;
    calls_.setChords({});
    calls_.endKeyboard();
    bound_.clear();
    taken_ = false;
    askedForKeyboard_ = false;
}

void GnomeKeyboard::chordPressed(const std::string& accelerator, std::uint32_t mask,
                                 std::uint32_t time) {
    const auto chord = bound_.find(accelerator);
    if (chord == bound_.end()) return;
    const double seconds = secondsOf(time);
    // The modifiers went down while another client had the keyboard: they count as
    // pressed now (again, outside a selection: one may have ended with them held).
    const std::uint32_t flags = GnomeChords::flagsOfMask(mask);
    if (flags != flags_ || !tapTakes_) changeFlags(flags, seconds);
    KeyEvent key;
    key.keyCode = chord->second;
    key.flags = flags_;
    key.time = seconds;
    deliver(key);
    key.type = kKeyUp;
    deliver(key);
}

void GnomeKeyboard::key(std::uint32_t keycode, std::uint32_t keysym, std::uint32_t mask,
                        bool pressed, std::uint32_t time) {
    if (!taken_) return;
    const double seconds = secondsOf(time);
    const std::uint32_t before = GnomeChords::flagsOfMask(mask);
    if (const auto flag = GnomeChords::modifierFlagOf(keysym)) {
        const std::uint32_t after = pressed ? before | *flag : before & ~*flag;
        if (after != flags_) changeFlags(after, seconds);
        return;
    }
    const auto code = EvdevKeyMap::virtualKeyForXKeycode(keycode);
    if (!code) return;
    // The modifiers the key came with: a release the agent did not hear (before the
    // shell gave it the keyboard) counts now.
    if (before != flags_) changeFlags(before, seconds);
    if (!tapTakes_ && !held_) return;  // the change ended the selection
    KeyEvent event;
    event.keyCode = *code;
    event.flags = flags_;
    event.time = seconds;
    if (pressed) {
        event.isRepeat = !down_.insert(*code).second;
        deliver(event);
        // Keys of the session that no command takes: listen-only taps hear them.
        deliver(event, true);
        return;
    }
    // The release of a chord's key, already counted as let go.
    if (down_.erase(*code) == 0) return;
    event.type = kKeyUp;
    deliver(event);
}

void GnomeKeyboard::changeFlags(std::uint32_t flags, double time) {
    flags_ = flags;
    KeyEvent event;
    event.type = kFlagsChanged;
    event.flags = flags;
    event.time = time;
    deliver(event);
}

void GnomeKeyboard::deliver(const KeyEvent& event, bool toListeners) {
    taps_.deliver(event, toListeners);
}

}  // namespace kivrel
