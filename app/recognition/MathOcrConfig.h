#pragma once

// Usage:
//   if (auto config = recognition::MathOcrConfig::Load()) client.Configure(*config);
// Where the math-OCR service is and the deployment's credentials for it. Nothing is built in:
// the values come from the environment (TALLIVO_MATHOCR_URL, TALLIVO_MATHOCR_APP_ID,
// TALLIVO_MATHOCR_APP_KEY), else from "mathocr.json" in the configuration folder ("url",
// "app_id", "app_key"), a file only its owner may read. Never log or show the key.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace recognition {

struct MathOcrConfig {
    std::string baseUrl;  // scheme, host and optional port; the client appends "/v3/text"
    std::string appId;
    std::string appKey;
    double timeoutSeconds = 60;

    using Environment = std::function<std::optional<std::string>(const char* name)>;

    // The configuration from these sources, or nullopt with `problem` saying which value is
    // missing or wrong and where to set it (never a value itself).
    static std::optional<MathOcrConfig> Read(const Environment& environment,
                                             const std::optional<std::filesystem::path>& file,
                                             std::string* problem = nullptr);
    // Read from the process environment and the configuration folder; the first problem is
    // logged once per process.
    static std::optional<MathOcrConfig> Load();

    // https, or http to a loopback host; no user information, path, query or fragment.
    static bool IsValidBaseUrl(const std::string& url);
    // 1 to 256 letters, digits, "_", "-" and ".".
    static bool IsValidCredential(const std::string& text);

    // "/v3/text" on the base URL.
    std::string Endpoint() const;
    // The identifier as it may be shown: its first four characters and its length.
    std::string MaskedAppId() const;
};

}  // namespace recognition
