/*
 * Builds the math-OCR service configuration from three values: an address, an application
 * identifier and a key. Load supplies the real environment and the path of the configuration file
 * to Read, which fills gaps in the environment from the file, checks the merged values and returns
 * either a complete configuration or one problem text. Because the checks run after merging, a
 * value obeys the same rules whichever source it came from. Nothing is cached, so each Load reads
 * the sources again.
 */
#include "app/recognition/MathOcrConfig.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Url.h"
#include "platform/core/UrlLoader.h"

namespace recognition {
namespace {

constexpr const char* kUrlVariable = "TALLIVO_MATHOCR_URL";
constexpr const char* kIdVariable = "TALLIVO_MATHOCR_APP_ID";
constexpr const char* kKeyVariable = "TALLIVO_MATHOCR_APP_KEY";

// Removes every trailing slash, so "host//" becomes "host" and appending a path that starts with
// "/" gives exactly one slash between them.
std::string Trimmed(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

bool MathOcrConfig::IsValidBaseUrl(const std::string& text) {
    auto url = core::Url::Parse(text);
    if (!url || !url->host || url->host->empty()) return false;
    // Looked for in the raw text and not in the parsed parts, so an "@" anywhere rejects the
    // address.
    if (text.find('@') != std::string::npos) return false;  // user information
    if (!url->path.empty() && url->path != "/") return false;
    if (url->queryItems || url->fragment) return false;
    if (url->scheme == "https") return true;
    // Plain http is accepted only for this machine, because Mathpix::BuildRequest puts the
    // identifier and the key into request headers, which http carries unencrypted.
    return url->scheme == "http" && core::UrlLoader::IsLoopbackHost(*url->host);
}

// Both credentials become header values, and this alphabet leaves out spaces, colons and line
// breaks, so a value cannot spill into another header.
bool MathOcrConfig::IsValidCredential(const std::string& text) {
    if (text.empty() || text.size() > 256) return false;
    // The unsigned type matters: a byte above 0x7F in a signed char would be negative, which
    // std::isalnum does not accept.
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

// Trims again although Read stores a trimmed address, since baseUrl is a public member that can
// also be set directly.
std::string MathOcrConfig::Endpoint() const {
    return Trimmed(baseUrl) + "/v3/text";
}

std::string MathOcrConfig::MaskedAppId() const {
    return appId.substr(0, 4) + "… (" + std::to_string(appId.size()) + " characters)";
}

std::optional<MathOcrConfig> MathOcrConfig::Read(const Environment& environment,
                                                 const std::optional<std::filesystem::path>& file,
                                                 std::string* problem) {
    // Each failure leaves through here, so `problem` is written only on failure and stays
    // untouched on success. It may be null.
    auto fail = [&](std::string why) -> std::optional<MathOcrConfig> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    std::optional<std::string> url = environment(kUrlVariable);
    std::optional<std::string> id = environment(kIdVariable);
    std::optional<std::string> key = environment(kKeyVariable);
    std::string where =
        std::string("set ") + kUrlVariable + ", " + kIdVariable + " and " + kKeyVariable;

    // The file is consulted only when the environment lacks at least one value. With all three set
    // there, a broken or too widely readable file does no harm. The hint names the file even when
    // it does not exist yet, so the user learns where to create it.
    if ((!url || !id || !key) && file) {
        where += " or the members \"url\", \"app_id\" and \"app_key\" of " + file->string();
        std::error_code ec;
        auto status = std::filesystem::status(*file, ec);
        // A file that is absent, or whose status cannot be queried, is no error of its own: the
        // values stay unset and the checks below report the first one missing.
        if (!ec && std::filesystem::exists(status)) {
            struct stat st {};
            if (stat(file->c_str(), &st) != 0)
                return fail("the math-OCR configuration " + file->string() + " cannot be read");
            // Any permission bit for group or others rejects the file, not just the read bits.
            // Mode 0600 passes because 0600 & 0077 is 0, while 0640 leaves 0040 and fails.
            if (st.st_mode & (S_IRWXG | S_IRWXO))
                return fail("the math-OCR configuration " + file->string() +
                            " is readable by others and is ignored; run: chmod 600 " +
                            file->string());
            std::ifstream in(*file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            auto doc = core::Json::Parse(text.str());
            if (!doc || !doc->is_object())
                return fail("the math-OCR configuration " + file->string() +
                            " is not a JSON object");
            auto member = [&](const char* name) -> std::optional<std::string> {
                auto it = doc->find(name);
                // A member of another type, such as a number, counts as absent and is later
                // reported as not set.
                if (it == doc->end() || !it->is_string()) return std::nullopt;
                return it->get<std::string>();
            };
            // Filled one by one, so the environment wins for each value separately: with only the
            // address set there, the identifier and the key still come from the file.
            if (!url) url = member("url");
            if (!id) id = member("app_id");
            if (!key) key = member("app_key");
        }
    }
    if (!url) return fail("the math-OCR service address is not set; " + where);
    if (!IsValidBaseUrl(*url))
        return fail(
            "the math-OCR service address is not an https URL (or http to this machine) "
            "without path; " +
            where);
    if (!id) return fail("the math-OCR application identifier is not set; " + where);
    if (!IsValidCredential(*id))
        return fail(
            "the math-OCR application identifier has characters other than letters, "
            "digits, \"_\", \"-\" and \".\"; " +
            where);
    if (!key) return fail("the math-OCR application key is not set; " + where);
    if (!IsValidCredential(*key))
        return fail(
            "the math-OCR application key has characters other than letters, digits, "
            "\"_\", \"-\" and \".\"; " +
            where);
    // timeoutSeconds keeps its default of 60, as neither source can set it.
    MathOcrConfig config;
    config.baseUrl = Trimmed(*url);
    config.appId = *id;
    config.appKey = *key;
    return config;
}

std::optional<MathOcrConfig> MathOcrConfig::Load() {
    auto environment = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        // A variable set to nothing counts as unset, which lets the file supply that value.
        if (!v || !*v) return std::nullopt;
        return std::string(v);
    };
    std::optional<std::filesystem::path> file;
    if (auto dir = core::Paths::Config()) file = *dir / "mathocr.json";
    std::string problem;
    auto config = Read(environment, file, &problem);
    // Shared by all calls: a later failure is not logged, even when its problem is a different
    // one.
    static std::once_flag warned;
    if (!config)
        std::call_once(warned, [&] {
            core::Log::Warning(
                "The math-OCR service is off (handwriting is still read on this machine; photos "
                "need the service): " +
                problem);
        });
    return config;
}

}  // namespace recognition
