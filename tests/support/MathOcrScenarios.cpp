/*
 * Maps scenario names to ready-made server answers, so that a test or a tool can pick a success or
 * a failure by name. Error identifiers share one table, which feeds both the list of names and the
 * lookup; the other names are written out in both places and must be kept in step. Nothing here
 * keeps state between calls.
 */
#include "tests/support/MathOcrScenarios.h"

namespace test {
namespace {

constexpr const char* kIdentifiers[] = {
    "http_unauthorized",
    "http_max_requests",
    "json_syntax",
    "image_missing",
    "image_download_error",
    "image_decode_error",
    "image_no_content",
    "image_not_supported",
    "image_max_size",
    "strokes_missing",
    "strokes_syntax_error",
    "strokes_no_content",
    "opts_bad_callback",
    "opts_unknown_ocr",
    "opts_unknown_format",
    "opts_number_required",
    "opts_value_out_of_range",
    "pdf_encrypted",
    "pdf_unknown_id",
    "pdf_missing",
    "pdf_page_limit_exceeded",
    "math_confidence",
    "math_syntax",
    "batch_unknown_id",
    "sys_exception",
    "sys_request_too_large",
};

const std::vector<std::pair<std::string, std::string>> kJson = {
    {"Content-Type", "application/json"}};

// The identifier goes into the JSON unescaped, so it must not contain quotes or backslashes.
std::string ErrorBody(std::string_view id) {
    return R"j({"error":"Request failed","error_info":{"id":")j" + std::string(id) +
           R"j(","message":"scripted failure"}})j";
}

}  // namespace

std::string MathOcrScenarios::SuccessBody() {
    return R"j({"request_id":"2026_12_13_scripted","text":"\\( 3 \\times(4+5)=27 \\)",)j"
           R"j("data":[{"type":"asciimath","value":"3xx(4+5)=27"}],"confidence":0.99})j";
}

std::vector<std::string> MathOcrScenarios::Names() {
    std::vector<std::string> names = {"success",    "text-only",  "no-asciimath", "unknown-id",
                                      "status-401", "status-429", "status-500",   "malformed",
                                      "truncated",  "slow",       "huge",         "redirect"};
    for (const char* id : kIdentifiers) names.emplace_back(id);
    return names;
}

std::optional<LoopbackServer::Answer> MathOcrScenarios::Answer(std::string_view name) {
    using S = LoopbackServer;
    if (name == "success") return S::Reply(200, SuccessBody(), kJson);
    if (name == "text-only") return S::Reply(200, R"j({"text":"Hello, world"})j", kJson);
    if (name == "no-asciimath")
        return S::Reply(200, R"j({"text":"\\( x \\)","data":[{"type":"latex","value":"x"}]})j",
                        kJson);
    // The failure arrives with status 200, so a client has to look into the body to notice it.
    if (name == "unknown-id") return S::Reply(200, ErrorBody("brand_new_failure"), kJson);
    if (name == "status-401") return S::Reply(401, R"j({"error":"unauthorized"})j", kJson);
    if (name == "status-429") return S::Reply(429, R"j({"error":"slow down"})j", kJson);
    if (name == "status-500") return S::Reply(500, "oops");
    if (name == "malformed") return S::Reply(200, "{this is not json", kJson);
    // Content-Length matches the shortened text, so the transfer is complete and only the JSON
    // breaks off.
    if (name == "truncated")
        return S::Reply(200, R"j({"text":"3+4","data":[{"type":"ascii)j", kJson);
    if (name == "slow") {
        S::Answer a = S::Reply(200, SuccessBody(), kJson);
        // Reply makes exactly one chunk, so the 3 seconds pass before even the status line is
        // sent.
        a.chunks[0].pauseMsBefore = 3000;
        return a;
    }
    // The text value alone is 2 << 20 = 2097152 characters.
    if (name == "huge")
        return S::Reply(200, R"j({"text":")j" + std::string(2 << 20, 'x') + R"j("})j", kJson);
    // The target is on loopback too, so a client that follows it stays on this machine.
    if (name == "redirect") return S::Reply(302, "", {{"Location", "http://127.0.0.1:1/v3/text"}});
    for (const char* id : kIdentifiers)
        if (name == id) return S::Reply(200, ErrorBody(id), kJson);
    return std::nullopt;
}

}  // namespace test
