/*
 * Gathers references to the platform services in one aggregate, so that logic can be handed its
 * surroundings as a single argument. The struct owns nothing: whoever fills it in must keep each
 * service alive for as long as the struct or a copy of it is in use. Reference members also mean
 * that all of them are bound at initialisation and that a filled struct cannot be assigned to.
 */
#pragma once

#include "agent/TutorialWindows.h"
#include "agent/overlay/OverlayDisplay.h"
#include "model/WindowServices.h"
#include "platform/Accessibility.h"
#include "platform/Alerts.h"
#include "platform/Appearance.h"
#include "platform/Bundles.h"
#include "platform/DistributedNotifications.h"
#include "platform/Files.h"
#include "platform/KeyboardLayout.h"
#include "platform/KeyboardTaps.h"
#include "platform/Preferences.h"
#include "platform/Processes.h"
#include "platform/RunLoop.h"
#include "platform/SavePanels.h"
#include "platform/ScreenCapture.h"
#include "platform/Screens.h"
#include "platform/SessionInterruptions.h"
#include "platform/Sound.h"
#include "platform/SystemLog.h"
#include "platform/TextMeasurer.h"
#include "platform/WebProbe.h"
#include "platform/WindowCapture.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

namespace kivrel {

/// Every platform service the agent's logic uses. The simulated desktop and the real
/// X11 platform each fill one in.
struct AgentServices {
    // Positional initialisers bind in declaration order, so a member inserted here shifts those
    // after it.
    WindowList& windowList;
    Screens& screens;
    Preferences& preferences;
    KeyboardTaps& keyboard;
    KeyboardLayout& keyboardLayout;
    RunLoop& runLoop;
    Accessibility& accessibility;
    Processes& processes;
    WindowCapture& windowCapture;
    Sound& sound;
    Alerts& alerts;
    DistributedNotifications& distributed;
    Workspace& workspace;
    Bundles& bundles;
    SystemLog& log;
    TextMeasurer& text;
    Appearance& appearance;
    OverlayDisplay& display;
    WebProbe& web;
    SavePanels& savePanels;
    ScreenCapture& screenCapture;
    Files& files;
    TutorialWindows& tutorial;
    SessionInterruptions& interruptions;

    // Builds a narrower set at each call, in the order WindowServices takes its parts.
    WindowServices windowServices() const { return {windowList, screens, preferences}; }
};

}  // namespace kivrel
