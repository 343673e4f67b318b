#pragma once

namespace kivrel {

class Preferences;
class Screens;
class WindowList;

/// The platform services the window model reads: the system's window list, the
/// screens and the shared settings.
struct WindowServices {
    WindowList& windowList;
    Screens& screens;
    Preferences& preferences;
};

}  // namespace kivrel
