/*
 * Scans the headers in order and returns a pointer into the vector, valid until that changes.
 */
#include "platform/core/UrlResponse.h"

#include <strings.h>

namespace core {

const std::string* UrlResponse::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return &v;
    return nullptr;
}

}  // namespace core
