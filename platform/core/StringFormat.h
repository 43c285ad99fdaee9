#pragma once

// Usage: core::StringFormat::Apply(core::Localization::Tr("Version %@"), {version});
//        core::StringFormat::Apply("%d of %d", {3, 5});
// Placeholders: %@ (text), %d %i %u %ld %lld %lu %llu %zd %zu (integer), %% (a percent sign), and
// their positional forms %1$@, %2$d. A missing argument gives the empty text; any other "%..."
// stays as it is.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace core {

class StringFormat {
  public:
    struct Arg {
        Arg(std::string_view s) : text(s) {}
        Arg(const char* s) : text(s ? s : "") {}
        Arg(const std::string& s) : text(s) {}
        Arg(int v) : text(std::to_string(v)) {}
        Arg(long v) : text(std::to_string(v)) {}
        Arg(long long v) : text(std::to_string(v)) {}
        Arg(unsigned v) : text(std::to_string(v)) {}
        Arg(unsigned long v) : text(std::to_string(v)) {}
        Arg(unsigned long long v) : text(std::to_string(v)) {}
        std::string text;
    };

    static std::string Apply(std::string_view format, std::initializer_list<Arg> args);
};

}  // namespace core
