#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// What an HTTP server answered: its status and headers (in the order received). The body is
// handed to the completion separately.
struct UrlResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string url;  // the URL that answered (redirects are never followed, so the one asked)

    // The first header of that name, compared case-insensitively; nullptr when absent.
    const std::string* Header(std::string_view name) const;
};

}  // namespace core
