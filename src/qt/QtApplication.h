#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "platform/Application.h"

class QSocketNotifier;

namespace kivrel {

/// The agent as a Qt application. Termination, asked for here or by SIGTERM, SIGINT or
/// SIGHUP (a session that ends hangs up), quits the event loop; the program's main then
/// tells the delegate. Programs are started with posix_spawn, no shell, with a pipe as
/// their standard input whose writing end stays open, unshared, until this process ends.
class QtApplication : public QObject, public Application {
    Q_OBJECT
public:
    QtApplication();
    ~QtApplication() override;

    void terminate() override;
    bool launchWithPipe(const std::string& program,
                        const std::vector<std::string>& arguments) override;
    Value::Date currentDate() override;
    bool hasEnvironmentVariable(const std::string& name) override;

    /// Whether a signal asked the application to end (rather than the agent itself).
    int terminatingSignal() const { return signal_; }

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> signals_;
    std::vector<int> pipeEnds_;
    int signal_ = 0;
};

}  // namespace kivrel
