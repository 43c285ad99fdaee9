/*
 * Takes encoded PNG bytes apart so tests can check header, density and gamma fields directly,
 * without a decoder.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace gfx::testing {

// The chunks of a PNG stream by type (data of repeated chunks joined).
inline std::map<std::string, std::string> PngChunks(const std::string& png) {
    std::map<std::string, std::string> chunks;
    // Skips the 8-byte PNG signature.
    size_t at = 8;
    while (at + 8 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        chunks[png.substr(at + 4, 4)] += png.substr(at + 8, length);
        // Each chunk adds 12 bytes to its data: length, type and checksum, 4 each. The checksum is
        // not verified.
        at += 12 + length;
    }
    return chunks;
}

inline uint32_t BigEndian(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace gfx::testing
