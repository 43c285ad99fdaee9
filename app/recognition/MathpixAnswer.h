#pragma once

// Usage:
//   auto answer = MathpixAnswer::Decide(body, response, error);
//   if (answer.kind == MathpixAnswer::Kind::kSuccess) use(answer.object);
// What one finished request to the math-OCR service means for the user, decided apart from the
// transport and the alert. Texts are localized.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/UrlError.h"
#include "platform/core/UrlResponse.h"

namespace recognition {

struct MathpixAnswer {
    enum class Kind { kIgnore, kSuccess, kError };
    Kind kind = Kind::kIgnore;
    nlohmann::json object;  // kSuccess: the whole answer
    std::string title;      // kError
    std::string message;    // kError

    static constexpr std::size_t kMaxIdentifierLength = 200;

    static MathpixAnswer Decide(std::string_view body,
                                const std::optional<core::UrlResponse>& response,
                                const std::optional<core::UrlError>& error);
    static MathpixAnswer Error(std::string_view titleKey, std::string_view messageKey);
};

// The message for a service error identifier (localized); an unknown identifier comes back as it
// is, without control characters, with invalid UTF-8 replaced and at most 200 characters long.
std::string MathpixErrorMessage(std::string_view identifier);

}  // namespace recognition
