#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shared/HistoryLinesPlist.h"

// Decodes arbitrary bytes as a stored list of history lines; whatever decodes must encode and
// decode back to the same list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto lines = shared::HistoryLinesPlist::Decode(data, size);
    if (!lines) return 0;
    for (auto& line : *lines) {
        // Texts with an inner NUL cannot survive a C-string round trip; compare up to it.
        line.Op.resize(line.Op.find('\0') == std::string::npos ? line.Op.size()
                                                               : line.Op.find('\0'));
        line.Expr.resize(line.Expr.find('\0') == std::string::npos ? line.Expr.size()
                                                                   : line.Expr.find('\0'));
    }
    auto again = shared::HistoryLinesPlist::Decode(shared::HistoryLinesPlist::Encode(*lines));
    if (!again || *again != *lines) std::abort();
    return 0;
}
