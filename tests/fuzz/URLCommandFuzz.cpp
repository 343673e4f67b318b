// libFuzzer target: any text handed to the agent as a kivrel: address. It must never
// crash; whatever it is, it either runs one command or shows the unknown-URL alert.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "sim/SimulatedSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A fresh agent now and then: what the simulated desktop records only grows.
    static std::unique_ptr<kivrel::SimulatedSession> session;
    static int uses = 0;
    if (!session || ++uses % 1000 == 0) {
        session.reset();
        session = std::make_unique<kivrel::SimulatedSession>();
        session->launchApplication();
    }
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::size_t alertsBefore = session->alerts.shown().size();
    const std::size_t postedBefore = session->bus.posted().size();
    const int checksBefore = session->updater.checks();
    session->urlEvents.open(url);
    const bool alerted = session->alerts.shown().size() > alertsBefore;
    const bool acted = session->bus.posted().size() > postedBefore ||
                       session->updater.checks() > checksBefore ||
                       !session->workspace.opened().empty();
    if (!alerted && !acted) std::abort();  // every address gets an answer
    // What the parts of an address decode to stays UTF-8 without NULs.
    if (auto decoded = kivrel::TBXURLHandler::decodedPercentEscapes(url))
        if (decoded->find('\0') != std::string::npos) std::abort();
    return 0;
}
