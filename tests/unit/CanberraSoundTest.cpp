// The sound theme's bell where no sound server answers: the beep returns to its caller,
// and the failure is told from the sound's own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "linux/CanberraSound.h"

namespace kivrel {
namespace {

TEST(CanberraSoundTest, AFailedBeepIsToldFromAnotherThread) {
    // PulseAudio's client (PipeWire serves it too) on a server that is not there.
    ::setenv("CANBERRA_DRIVER", "pulse", 1);
    ::setenv("PULSE_SERVER", "unix:/nonexistent/kivrel-sound", 1);
    std::mutex mutex;
    std::condition_variable told;
    std::vector<std::pair<std::string, std::thread::id>> lines;
    {
        CanberraSound sound([&](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line, std::this_thread::get_id());
            told.notify_all();
        });
        sound.beep();
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(20), [&] { return !lines.empty(); }))
            << "no failure was told";
    }
    EXPECT_NE(lines.front().first.find("no beep"), std::string::npos) << lines.front().first;
    EXPECT_NE(lines.front().second, std::this_thread::get_id());
    ::unsetenv("CANBERRA_DRIVER");
    ::unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace kivrel
