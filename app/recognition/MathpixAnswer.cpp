/*
 * Turns the outcome of one service request into something to ignore, a success carrying the JSON
 * answer, or an error with a localized title and message. Decide goes from the outside in:
 * transport error, missing response, HTTP status, JSON body, then the error member inside the
 * body, and the first problem found settles the result. Service identifiers go through a table of
 * known messages, and unknown ones are cleaned for display. The functions keep no state between
 * calls.
 */
#include "app/recognition/MathpixAnswer.h"

#include "platform/core/HttpStatus.h"
#include "platform/core/Json.h"
#include "platform/core/Localization.h"
#include "platform/core/Utf8.h"

namespace recognition {
namespace {

// These English texts double as localization keys, so changing the wording here also changes the
// key that Tr looks up.
constexpr std::string_view kFailed =
    "Communication with computing service failed. Try again later.";
constexpr std::string_view kTransmission =
    "Handwriting transmission to computing service failed. Try again later.";
constexpr std::string_view kNoContent = "There is no recognized content in selected area.";
constexpr std::string_view kTooLarge = "Selected area is too large.";

struct Known {
    std::string_view id;
    std::string_view message;
};

// Searched from top to bottom by exact, case-sensitive comparison. An identifier without an entry
// is shown to the user as the service sent it, after Printable.
constexpr Known kKnown[] = {
    {"http_unauthorized", kFailed},
    {"http_max_requests", "Computing service is overloaded. Try again later."},
    {"json_syntax", kFailed},
    {"image_missing", kTransmission},
    {"image_download_error", kTransmission},
    {"image_decode_error", kTransmission},
    {"image_no_content", kNoContent},
    {"image_not_supported", "The is no math or text in selected area."},
    {"image_max_size", kTooLarge},
    {"strokes_missing", kNoContent},
    {"strokes_syntax_error", kFailed},
    {"strokes_no_content", kNoContent},
    {"opts_bad_callback", kFailed},
    {"opts_unknown_ocr", kFailed},
    {"opts_unknown_format", kFailed},
    {"opts_number_required", kFailed},
    {"opts_value_out_of_range", kFailed},
    {"pdf_encrypted", kFailed},
    {"pdf_unknown_id", kFailed},
    {"pdf_missing", kFailed},
    {"pdf_page_limit_exceeded", kFailed},
    {"math_confidence", "Handwriting recognition confidence has been too low."},
    {"math_syntax", "Math expression was not recognized."},
    {"batch_unknown_id", kFailed},
    {"sys_exception", kFailed},
    {"sys_request_too_large", kTooLarge},
};

constexpr std::string_view kTitleUnsuccessful = "Calculation Unsuccessful";
constexpr std::string_view kTitleNetworking = "Networking Error";

std::string Tr(std::string_view key) {
    return core::Localization::Tr(key, "Math recognition alert");
}

// An identifier shown as the service sent it, made safe for an alert.
std::string Printable(std::string_view id) {
    std::string out;
    std::size_t characters = 0;
    // The limit counts decoded characters and not bytes, so a multi-byte character is never cut in
    // half.
    for (std::size_t at = 0; at < id.size() && characters < MathpixAnswer::kMaxIdentifierLength;) {
        char32_t c = 0;
        std::size_t n = core::Utf8::DecodeAt(id, at, c);
        // Skips a single byte, which keeps the loop moving and lets decoding resume at the next
        // one. The replacement counts towards the limit.
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that does not decode
            ++at;
            ++characters;
            continue;
        }
        // Covers the control ranges 0x00 to 0x1F and 0x7F to 0x9F plus the Unicode line and
        // paragraph separators. They are dropped without counting, so "a", a line feed and "b"
        // give "ab" with two characters used.
        bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        if (!control) {
            out.append(id.substr(at, n));
            ++characters;
        }
        at += n;
    }
    return out;
}

}  // namespace

std::string MathpixErrorMessage(std::string_view identifier) {
    for (const auto& k : kKnown)
        if (k.id == identifier) return Tr(k.message);
    return Printable(identifier);
}

// Both arguments are localization keys. Text that is already translated or comes from the service
// is assigned to the fields directly instead.
MathpixAnswer MathpixAnswer::Error(std::string_view titleKey, std::string_view messageKey) {
    MathpixAnswer a;
    a.kind = Kind::kError;
    a.title = Tr(titleKey);
    a.message = Tr(messageKey);
    return a;
}

MathpixAnswer MathpixAnswer::Decide(std::string_view body,
                                    const std::optional<core::UrlResponse>& response,
                                    const std::optional<core::UrlError>& error) {
    MathpixAnswer a;
    if (error) {
        // A cancelled request is no failure to report: the default kind, kIgnore, goes back with
        // empty texts.
        if (error->code == core::UrlError::kCancelled) return a;
        a.kind = Kind::kError;
        a.title = Tr(kTitleNetworking);
        a.message = error->code == core::UrlError::kNotConnectedToInternet
                        ? Tr("For solving math equation you need active Internet connection.")
                        : error->description;
        // An error without a description of its own gets the general one for its code, so the
        // alert has something to say.
        if (a.message.empty()) a.message = core::UrlError::FromCode(error->code).description;
        return a;
    }
    if (!response) return Error(kTitleUnsuccessful, kFailed);
    // Only 200 counts as an answer; other 2xx codes are reported as errors too. Status 503, for
    // example, gives "503: " and the localized text for that status.
    if (response->status != 200) {
        if (response->status == 429)
            return Error(
                "Too Many Requests",
                "You have made too many recognition requests. Wait a few minutes and try again.");
        a.kind = Kind::kError;
        a.title = Tr(kTitleNetworking);
        a.message = std::to_string(response->status) + ": " +
                    core::HttpStatus::LocalizedText(response->status);
        return a;
    }
    auto doc = core::Json::Parse(body);
    if (!doc || !doc->is_object()) return Error(kTitleUnsuccessful, kFailed);
    auto err = doc->find("error");
    // Absent, null and empty-string errors all mean success. Any other value, including false or
    // 0, means failure.
    bool ok = err == doc->end() || err->is_null() ||
              (err->is_string() && err->get_ref<const std::string&>().empty());
    if (ok) {
        a.kind = Kind::kSuccess;
        // Moves the document out, leaving `err` unusable; its verdict is already held in `ok`.
        a.object = std::move(*doc);
        return a;
    }
    // The general message is set first and replaced only if error_info carries a string id. With
    // the id "image_max_size" the user reads "Selected area is too large.", and without error_info
    // the general text stays.
    a = Error(kTitleUnsuccessful, kFailed);
    auto info = doc->find("error_info");
    if (info != doc->end() && info->is_object()) {
        auto id = info->find("id");
        if (id != info->end() && id->is_string()) {
            a.message = MathpixErrorMessage(id->get_ref<const std::string&>());
            // An identifier that is empty or consists only of control characters leaves nothing to
            // show, so the general message returns.
            if (a.message.empty()) a.message = Tr(kFailed);
        }
    }
    return a;
}

}  // namespace recognition
