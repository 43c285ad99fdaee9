#pragma once

// Usage: auto text = core::TextFile::Read(path, &error);  // UTF-8, or nullopt and why

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace core {

// A whole text file read as UTF-8, whatever its encoding. A byte-order mark picks UTF-8,
// UTF-16 LE or UTF-16 BE (and is dropped); without one the bytes must be valid UTF-8.
class TextFile {
  public:
    static constexpr std::size_t kMaxBytes = 64u << 20;

    // nullopt when the file cannot be read (`error`: the system's reason), is larger than
    // kMaxBytes (file_too_large) or does not decode (illegal_byte_sequence).
    static std::optional<std::string> Read(const std::filesystem::path& path,
                                           std::error_code* error = nullptr);
    // The same for bytes already read.
    static std::optional<std::string> Decode(std::string_view bytes,
                                             std::error_code* error = nullptr);
};

}  // namespace core
