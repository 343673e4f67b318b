#pragma once

#include <QObject>
#include <QString>
#include <deque>

#include "platform/URLEvents.h"

namespace kivrel {

/// Addresses of the agent's scheme on Linux. The desktop learns that the agent handles
/// the scheme from a desktop entry of ours ($XDG_DATA_HOME/applications) made the
/// default for `x-scheme-handler/<scheme>` in the user's mimeapps.list; the desktop then
/// starts `KivrelAgent <url>`, which hands the address to the running agent through its
/// D-Bus method (object /org/kivrel/KivrelAgent, interface org.kivrel.KivrelAgent,
/// method OpenURL). Addresses are handled one at a time, after the call has returned.
class DBusURLEvents : public QObject, public URLEvents {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kivrel.KivrelAgent")
public:
    static constexpr char kPath[] = "/org/kivrel/KivrelAgent";
    static constexpr char kInterface[] = "org.kivrel.KivrelAgent";
    static constexpr char kMethod[] = "OpenURL";

    /// `program` is the agent's executable, as the desktop entry starts it.
    explicit DBusURLEvents(std::string program);

    bool setDefaultHandlerForURLScheme(const std::string& scheme,
                                       const std::string& bundleIdentifier) override;
    void setHandler(Handler handler) override { handler_ = std::move(handler); }

    /// Takes an address as if the desktop had delivered it.
    void deliver(const std::string& url);

    /// Hands an address to the agent that owns `busName`; false when there is none or
    /// it did not take it.
    static bool sendToRunningAgent(const std::string& busName, const std::string& url,
                                   std::string& error);

public slots:
    Q_SCRIPTABLE void OpenURL(const QString& url);

private:
    void handleNext();

    std::string program_;
    Handler handler_;
    std::deque<std::string> waiting_;
    bool handling_ = false;
};

}  // namespace kivrel
