// Deep links arrive from outside the process.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Url.h"

// Parses arbitrary bytes as a URL and, only when that succeeds, looks up a query item and checks
// the port.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = core::Url::Parse(text);
    if (url) {
        if (const auto* item = url->FirstQueryItem("type")) (void)item->value;
        // A URL without a port passes; with one, 65535 passes and 65536 traps.
        if (url->port && (*url->port < 0 || *url->port > 65535)) __builtin_trap();
    }
    return 0;
}
