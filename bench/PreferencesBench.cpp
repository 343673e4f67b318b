// The settings domain as the agent uses it: synchronise, then read, at every modifier
// change; and one write as the pane makes it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "linux/FilePreferences.h"
#include "model/CommandTable.h"

namespace {

using kivrel::FilePreferences;
using kivrel::Value;

constexpr char kDomain[] = "org.kivrel.Kivrel";

/// A settings folder holding a domain of about 40 keys, the size the programs write.
struct Fixture {
    std::string folder;
    Fixture() {
        // mkdtemp overwrites the trailing X characters in place, so the pattern has to be a
        // writable string that outlives the call.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kivrel-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        FilePreferences prefs(folder);
        for (const auto& entry : kivrel::kCommandTable)
            prefs.setValue(std::string(entry.settingsKey),
                           kivrel::assignmentForKeyCode(entry.defaultKeyCode), kDomain);
        // Odd indexes are true, so "boolean3", which the read benchmark asks for, holds true.
        for (int i = 0; i < 20; ++i)
            prefs.setValue("boolean" + std::to_string(i), Value::boolean(i % 2), kDomain);
        prefs.setValue(kivrel::TBXModifierMask, Value::integer(0x1800), kDomain);
        prefs.setValue(kivrel::TBXRepeatRate, Value::real(1.0f), kDomain);
        prefs.setValue(kivrel::TBXHSort, Value::string("FirstSelected"), kDomain);
        prefs.setValue(kivrel::TBXOverlayColor, Value::data(Value::Data(120, 7)), kDomain);
        // The benchmarks read through FilePreferences objects of their own, so the values have to
        // reach the folder before this one goes away.
        prefs.synchronize(kDomain);
    }
    // Each benchmark declares its fixture first, so the folder is removed only after the
    // FilePreferences objects using it are destroyed.
    ~Fixture() { std::filesystem::remove_all(folder); }
};

void BM_SynchroniseAndReadUnchangedDomain(benchmark::State& state) {
    Fixture fixture;
    FilePreferences prefs(fixture.folder);
    // Takes the first load out of the loop, which then meets only an unchanged domain.
    prefs.synchronize(kDomain);
    for (auto _ : state) {
        prefs.synchronize(kDomain);
        bool valid = false;
        benchmark::DoNotOptimize(prefs.getInteger(kivrel::TBXModifierMask, kDomain, &valid));
        benchmark::DoNotOptimize(prefs.getBoolean("boolean3", kDomain, &valid));
        for (const auto& entry : kivrel::kCommandTable)
            benchmark::DoNotOptimize(prefs.copyValue(std::string(entry.settingsKey), kDomain));
    }
}
BENCHMARK(BM_SynchroniseAndReadUnchangedDomain);

void BM_RereadDomainWrittenByAnotherProcess(benchmark::State& state) {
    Fixture fixture;
    // Two independent objects on one folder stand for the two processes.
    FilePreferences reader(fixture.folder), writer(fixture.folder);
    int n = 0;
    for (auto _ : state) {
        // The write is left out of the timing; what counts is the reader's synchronise and one
        // lookup.
        state.PauseTiming();
        writer.setValue("counter", Value::integer(++n), kDomain);
        writer.synchronize(kDomain);
        state.ResumeTiming();
        reader.synchronize(kDomain);
        benchmark::DoNotOptimize(reader.copyValue("counter", kDomain));
    }
}
BENCHMARK(BM_RereadDomainWrittenByAnotherProcess);

void BM_WriteOneKey(benchmark::State& state) {
    Fixture fixture;
    FilePreferences prefs(fixture.folder);
    int n = 0;
    for (auto _ : state) {
        // The counter rises at each pass, so there is a changed value to write every time.
        prefs.setValue("counter", Value::integer(++n), kDomain);
        prefs.synchronize(kDomain);
    }
}
BENCHMARK(BM_WriteOneKey);

}  // namespace
