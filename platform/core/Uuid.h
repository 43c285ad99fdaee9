#pragma once

// Usage: std::string boundary = core::Uuid::Random().Text();  //
// "1B4E28BA-2FA1-41D2-883F-0016D3CCA427"

#include <array>
#include <cstdint>
#include <string>

namespace core {

// A random (version 4) UUID.
class Uuid {
  public:
    static Uuid Random();
    // Upper-case hexadecimal in groups of 8-4-4-4-12 (36 characters).
    std::string Text() const;
    const std::array<std::uint8_t, 16>& Bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace core
