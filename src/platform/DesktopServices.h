#pragma once

#include "platform/Accessibility.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"
#include "platform/OverlaySurfaces.h"
#include "platform/Processes.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/SessionInterruptions.h"
#include "platform/Sound.h"
#include "platform/WindowCapture.h"
#include "platform/WindowList.h"

namespace kivrel {

/// The services a desktop provides the agent, whichever desktop it is.
struct DesktopServices {
    WindowList* windowList = nullptr;
    Screens* screens = nullptr;
    KeyboardTaps* keyboard = nullptr;
    KeyboardLayout* keyboardLayout = nullptr;
    Accessibility* accessibility = nullptr;
    Processes* processes = nullptr;
    WindowCapture* windowCapture = nullptr;
    /// The desktop's bell; none: the agent beeps through the sound theme.
    Sound* sound = nullptr;
    /// What the desktop tells of a session taken away; none: the login manager alone.
    SessionInterruptions* interruptions = nullptr;
    /// Where the desktop shows the overlay from the agent's pictures (`kOnOutputSurfaces`).
    OverlaySurfaces* overlaySurfaces = nullptr;
    /// The debug capture's picture of the screen; none: the agent's own (Qt's grab).
    ScreenCapture* screenCapture = nullptr;
};

}  // namespace kivrel
