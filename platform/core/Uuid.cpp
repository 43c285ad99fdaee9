/*
 * Fills sixteen bytes from the kernel's random generator, stamps the version and variant bits over
 * them, and prints them as grouped hexadecimal.
 */
#include "platform/core/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace core {

Uuid Uuid::Random() {
    Uuid uuid;
    std::size_t got = 0;
    while (got < uuid.bytes_.size()) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so each turn
        // asks only for the rest.
        ssize_t n = getrandom(uuid.bytes_.data() + got, uuid.bytes_.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::abort();  // the kernel's generator is always there on any supported system
        }
        got += static_cast<std::size_t>(n);
    }
    // Keeps the low four random bits: 0xB7 becomes 0x47.
    uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);  // version 4
    uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return uuid;
}

std::string Uuid::Text() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes_[i] >> 4];
        out += kHex[bytes_[i] & 0x0F];
    }
    return out;
}

}  // namespace core
