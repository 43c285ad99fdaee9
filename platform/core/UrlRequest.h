#pragma once

// Usage:
//   core::UrlRequest request;
//   request.url = "https://ocr.example/v3/text";
//   request.method = "POST";
//   request.headers.emplace_back("Content-Type", "application/json");
//   request.body = payload;   // bytes, sent as they are

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace core {

struct UrlRequest {
    std::string url;
    std::string method = "GET";
    // Sent in this order, names and values exactly as given.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Idle timeout: the request fails when no byte moved either way for this long. It also fails
    // after five times this in total.
    double timeoutSeconds = 60;
    // The answer's body may not grow past this; the transfer stops at once when it would.
    std::size_t maxResponseBytes = 1024 * 1024;
};

}  // namespace core
