/*
 * Fills placeholders in one left-to-right pass and copies the rest of the format through. The
 * arguments arrive already turned into text, so a conversion letter decides only whether a
 * placeholder is recognised: %d with a text argument prints that text. Plain placeholders take
 * arguments in order, and positional ones leave that counter alone.
 */
#include "platform/core/StringFormat.h"

#include <optional>
#include <vector>

namespace core {

std::string StringFormat::Apply(std::string_view format, std::initializer_list<Arg> args) {
    const std::vector<const Arg*> list = [&] {
        std::vector<const Arg*> v;
        for (const Arg& a : args) v.push_back(&a);
        return v;
    }();
    auto arg = [&](std::size_t index) -> std::string_view {
        return index < list.size() ? std::string_view(list[index]->text) : std::string_view();
    };

    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            out.push_back('%');
            i = j + 1;
            continue;
        }
        // Optional position "n$".
        std::optional<std::size_t> position;
        std::size_t k = j;
        std::size_t n = 0;
        // Four digits at most, so `n` cannot overflow. The digits count only when a "$" follows:
        // "%5d" has none and stays as it is.
        while (k < format.size() && format[k] >= '0' && format[k] <= '9' && k - j < 4)
            n = n * 10 + static_cast<std::size_t>(format[k++] - '0');
        if (k > j && k < format.size() && format[k] == '$' && n > 0) {
            position = n - 1;
            j = k + 1;
        }
        // Length modifiers, then the conversion.
        std::size_t m = j;
        while (m < format.size() && (format[m] == 'l' || format[m] == 'z' || format[m] == 'h') &&
               m - j < 2)
            ++m;
        if (m < format.size()) {
            const char conv = format[m];
            const bool isText = conv == '@' && m == j;
            const bool isInt = conv == 'd' || conv == 'i' || conv == 'u';
            if (isText || isInt) {
                // With {"a", "b"}, "%2$@ %@" gives "b a": the position picks index 1 and `next` is
                // still 0 afterwards.
                out += arg(position ? *position : next++);
                i = m + 1;
                continue;
            }
        }
        // Only the percent sign is consumed; what follows it is scanned again as ordinary format.
        out.push_back('%');
        ++i;
    }
    return out;
}

}  // namespace core
