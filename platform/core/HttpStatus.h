#pragma once

// Usage: std::to_string(status) + ": " + core::HttpStatus::LocalizedText(status)  // "500: internal
// server error"

#include <string>

namespace core {

class HttpStatus {
  public:
    // The lower-case reason text of a status, localized; a code without its own text gives the
    // text of its class ("client error", ...).
    static std::string LocalizedText(int status);
};

}  // namespace core
