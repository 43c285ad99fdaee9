/*
 * Turns the bytes of a text file into UTF-8 or an error code. Read checks the size, loads the file
 * in one go and hands the bytes to Decode, which picks the encoding from the leading mark and
 * repeats the size check for callers that bring their own bytes. UTF-16 is converted unit by unit,
 * while UTF-8 is only validated and copied.
 */
#include "platform/core/TextFile.h"

#include <cerrno>
#include <fstream>

#include "platform/core/Utf8.h"

namespace core {

namespace {

std::optional<std::string> Fail(std::error_code* error, std::errc why) {
    if (error) *error = std::make_error_code(why);
    return std::nullopt;
}

// UTF-16 without its mark; a stray surrogate or an odd byte count does not decode.
std::optional<std::string> FromUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto unit = [&](std::size_t i) -> char32_t {
        auto b0 = static_cast<unsigned char>(bytes[i]),
             b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A high surrogate needs a whole second unit, bytes i + 2 and i + 3, before that unit
            // can be read.
            if (i + 3 >= bytes.size()) return std::nullopt;
            char32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // The high surrogate carries the upper ten bits, the low one the lower ten: D83D DE00
            // gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        Utf8::Append(out, u);
    }
    return out;
}

}  // namespace

std::optional<std::string> TextFile::Decode(std::string_view bytes, std::error_code* error) {
    // Cleared first, so an error left from an earlier call does not outlive a success.
    if (error) error->clear();
    if (bytes.size() > kMaxBytes) return Fail(error, std::errc::file_too_large);
    std::optional<std::string> text;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        if (Utf8::IsValid(bytes)) text = std::string(bytes);
    } else if (bytes.starts_with("\xFF\xFE")) {
        text = FromUtf16(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        text = FromUtf16(bytes.substr(2), true);
    } else if (Utf8::IsValid(bytes)) {
        text = std::string(bytes);
    }
    if (!text) return Fail(error, std::errc::illegal_byte_sequence);
    return text;
}

std::optional<std::string> TextFile::Read(const std::filesystem::path& path,
                                          std::error_code* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error) *error = ec;
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxBytes) return Fail(error, std::errc::file_too_large);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, std::errc::io_error);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that grows meanwhile is read up to the size it had; one that shrinks is an error.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return Fail(error, std::errc::io_error);
    return Decode(bytes, error);
}

}  // namespace core
