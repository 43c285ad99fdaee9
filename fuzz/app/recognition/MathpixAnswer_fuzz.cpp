// The service's answers are outside input: two bytes of status (0: a transport error whose code
// is the next byte), then the body. The outcome is always well-formed: ignored only for a
// cancellation, otherwise success with an object or an error with a fixed title and a short,
// non-empty message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/recognition/MathpixAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    int status = data[0] << 8 | data[1];
    std::string_view body(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::optional<core::UrlResponse> response;
    std::optional<core::UrlError> error;
    if (status == 0)
        error = core::UrlError::FromCode(-1000 -
                                         (body.empty() ? 0 : static_cast<unsigned char>(body[0])));
    else
        response = core::UrlResponse{status, {}, "https://ocr.invalid/v3/text"};
    auto a = recognition::MathpixAnswer::Decide(body, response, error);
    bool ok = true;
    switch (a.kind) {
        case recognition::MathpixAnswer::Kind::kIgnore:
            ok = error && error->code == core::UrlError::kCancelled;
            break;
        case recognition::MathpixAnswer::Kind::kSuccess:
            ok = a.object.is_object() && status == 200;
            break;
        case recognition::MathpixAnswer::Kind::kError:
            ok = (a.title == "Networking Error" || a.title == "Calculation Unsuccessful" ||
                  a.title == "Too Many Requests") &&
                 !a.message.empty() &&
                 a.message.size() <= 4 * recognition::MathpixAnswer::kMaxIdentifierLength + 200;
            break;
    }
    if (!ok) {
        std::fprintf(stderr, "malformed outcome: title \"%s\", message of %zu bytes\n",
                     a.title.c_str(), a.message.size());
        std::abort();
    }
    return 0;
}
