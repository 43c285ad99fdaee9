#pragma once

// The scripted answers of a math-OCR service, by name, for the client tests and the manual-check
// mathocr_server: success, text-only, no-asciimath, every error identifier and "unknown-id",
// status-401/429/500, malformed, truncated, slow, huge, redirect.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/LoopbackServer.h"

namespace test {

class MathOcrScenarios {
  public:
    static std::vector<std::string> Names();
    static std::optional<LoopbackServer::Answer> Answer(std::string_view name);
    // The object the "success" scenario sends.
    static std::string SuccessBody();
};

}  // namespace test
