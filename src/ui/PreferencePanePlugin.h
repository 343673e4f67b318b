#pragma once

#include <string>

#include "platform/PreferencesHost.h"

class QWidget;

namespace kivrel {

/// A preference pane as the settings host loads it from a bundle: the bundle's program
/// (Contents/MacOS/<CFBundleExecutable>) is a plug-in that makes one through
/// `kPaneFactory`. The host calls the life-cycle operations in the order declared.
class PreferencePanePlugin {
public:
    /// The plug-in's exported factory: `extern "C" PreferencePanePlugin* NAME()`.
    static constexpr char kPaneFactory[] = "kivrel_preference_pane";
    using Factory = PreferencePanePlugin* (*)();

    /// The host's answers to "may the pane be left?".
    static constexpr int kUnselectCancel = 0;
    static constexpr int kUnselectNow = 1;

    virtual ~PreferencePanePlugin() = default;
    /// False when the pane cannot work from that bundle.
    virtual bool initWithBundle(const std::string& bundlePath, PreferencesHost& host) = 0;
    /// Makes the pane's view (kept by the host's window from then on).
    virtual QWidget* loadMainView() = 0;
    virtual void mainViewDidLoad() = 0;
    /// The control that has the keyboard when the pane is shown; null: the view itself.
    virtual QWidget* initialKeyView() { return nullptr; }
    virtual void willSelect() = 0;
    virtual void didSelect() = 0;
    virtual int shouldUnselect() = 0;
    virtual void didUnselect() = 0;
};

}  // namespace kivrel
