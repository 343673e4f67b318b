#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Constants.h"
#include "base/ModifierMask.h"
#include "base/VirtualKeyCode.h"
#include "model/CommandTable.h"
#include "sim/SimulatedSession.h"

namespace kivrel::test {

// Modifier flags as key events carry them.
inline constexpr std::uint32_t kCapsLock = kEventFlagAlphaShift;
inline constexpr std::uint32_t kShift = kEventFlagShift;
inline constexpr std::uint32_t kControl = kEventFlagControl;
inline constexpr std::uint32_t kOption = kEventFlagAlternate;
inline constexpr std::uint32_t kCommand = kEventFlagCommand;

/// A desktop of three applications on one 1440 by 900 screen, front to back:
///
///     11 Terminal "shell"      (100, 400, 500, 300)   overlaps 21
///     21 Editor   "notes.txt"  (400, 300, 500, 300)
///     12 Terminal "logs"       (800,  50, 400, 200)
///     31 Mail     "Inbox"      (1000, 600, 300, 200)
///
/// with the agent installed in the pane and started.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        s.addWindow(11, 501, "Terminal", "shell", {100, 400, 500, 300});
        s.addWindow(21, 502, "Editor", "notes.txt", {400, 300, 500, 300});
        s.addWindow(12, 501, "Terminal", "logs", {800, 50, 400, 200});
        s.addWindow(31, 503, "Mail", "Inbox", {1000, 600, 300, 200});
        s.desktop.setActiveApplication(501);
        s.startAgent();
    }

    void activate() {
        s.holdModifiers(kControl);
        s.holdModifiers(kControl | kOption);
    }
    void releaseModifiers() { s.holdModifiers(0); }
    void tap(std::uint16_t key) {
        s.press(key);
        s.release(key);
    }
    /// Keys that reached applications (not synthetic), as (pid, key code, down).
    std::vector<std::uint16_t> keysReceivedDown() const {
        std::vector<std::uint16_t> keys;
        for (const auto& k : s.desktop.keysDelivered())
            if (k.down && !k.synthetic) keys.push_back(k.keyCode);
        return keys;
    }
    int syntheticReturnKeyUps() const {
        return static_cast<int>(
            std::count_if(s.desktop.keysDelivered().begin(), s.desktop.keysDelivered().end(),
                          [](const SimDesktop::KeyDelivery& k) {
                              return k.synthetic && k.keyCode == vk::Return && !k.down;
                          }));
    }
    std::uint32_t front() const { return s.desktop.frontWindow(); }
    const TBXWindowController& controller() const { return *s.controller; }
    std::optional<Value> stored(const std::string& key) {
        MemoryPreferences pane(s.store);
        return pane.copyValue(key, TBXKVAppID);
    }

    SimulatedSession s;
};

}  // namespace kivrel::test
