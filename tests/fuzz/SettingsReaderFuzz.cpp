// libFuzzer target: the reader of settings files, from the raw text of a domain file
// to its values, must neither crash nor take time that grows faster than the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/ValueFormatter.h"
#include "linux/FilePreferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto values = kivrel::FilePreferences::parseDomainFile(text)) {
        // What was read can be printed, as kivrel-defaults does.
        volatile std::size_t printed =
            kivrel::ValueFormatter::format(kivrel::Value::dictionary(*values)).size();
        (void)printed;
    }
    return 0;
}
