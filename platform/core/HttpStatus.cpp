/*
 * Turns an HTTP status code into a short localized phrase. A code listed in the table gives its
 * own text and others fall back to a text for their hundred; either way the English text is the
 * key handed to Localization.
 */
#include "platform/core/HttpStatus.h"

#include <string_view>

#include "platform/core/Localization.h"

namespace core {
namespace {

struct Reason {
    int status;
    std::string_view text;
};

// Each text is also a translation key, so rewording one loses its translations until the tables
// follow. Codes may be left out: 418 is not here and gives "client error".
constexpr Reason kReasons[] = {
    {100, "continue"},
    {101, "switching protocols"},
    {200, "no error"},
    {201, "created"},
    {202, "accepted"},
    {203, "non-authoritative information"},
    {204, "no content"},
    {205, "reset content"},
    {206, "partial content"},
    {300, "multiple choices"},
    {301, "moved permanently"},
    {302, "found"},
    {303, "see other"},
    {304, "not modified"},
    {305, "needs proxy"},
    {307, "temporarily redirected"},
    {308, "permanently redirected"},
    {400, "bad request"},
    {401, "unauthorized"},
    {402, "payment required"},
    {403, "forbidden"},
    {404, "not found"},
    {405, "method not allowed"},
    {406, "unacceptable"},
    {407, "proxy authentication required"},
    {408, "request timed out"},
    {409, "conflict"},
    {410, "no longer exists"},
    {411, "length required"},
    {412, "precondition failed"},
    {413, "request too large"},
    {414, "requested URL too long"},
    {415, "unsupported media type"},
    {416, "requested range not satisfiable"},
    {417, "expectation failed"},
    {422, "unprocessable entity"},
    {429, "too many requests"},
    {500, "internal server error"},
    {501, "unimplemented"},
    {502, "bad gateway"},
    {503, "service unavailable"},
    {504, "gateway timeout"},
    {505, "unsupported version"},
};

}  // namespace

std::string HttpStatus::LocalizedText(int status) {
    for (const auto& r : kReasons)
        if (r.status == status) return Localization::Tr(r.text, "HTTP status text");
    // Stays for codes from 500 up without an entry, such as 599, and for numbers outside the
    // ranges tested below: 0 and 600 both give "server error".
    std::string_view text = "server error";
    if (status >= 100 && status < 200)
        text = "informational";
    else if (status >= 200 && status < 300)
        text = "success";
    else if (status >= 300 && status < 400)
        text = "redirected";
    else if (status >= 400 && status < 500)
        text = "client error";
    return Localization::Tr(text, "HTTP status class");
}

}  // namespace core
