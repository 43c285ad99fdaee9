/*
 * Creates data tasks that share one worker, and decides which URLs are acceptable. DataTask hands
 * the worker to each task it makes, along with the next identifier. CheckUrl stands apart from
 * this: it uses no loader state, only libcurl's own URL parser, and asks IsLoopbackHost whether
 * plain http will do.
 */
#include "platform/core/UrlLoader.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include <utility>

#include "platform/core/CurlLibrary.h"
#include "platform/core/UrlWorker.h"

namespace core {

UrlLoader::UrlLoader() : worker_(std::make_shared<UrlWorker>()) {}

UrlLoader::~UrlLoader() {
    // The tasks' posted outcomes check this worker's lifetime: none runs from here on.
    worker_.reset();
}

std::shared_ptr<UrlTask> UrlLoader::DataTask(UrlRequest request, UrlTask::Completion completion) {
    return std::make_shared<UrlTask>(worker_, nextIdentifier_++, std::move(request),
                                     std::move(completion));
}

std::optional<UrlError> UrlLoader::CheckUrl(std::string_view text) {
    const CurlLibrary* curl = CurlLibrary::Get();
    if (!curl) return UrlError::FromCode(UrlError::kUnknown);
    CURLU* url = curl->url();
    if (!url) return UrlError::FromCode(UrlError::kUnknown);
    // libcurl needs a NUL-terminated string, which a string_view does not promise.
    std::string owned(text);
    std::optional<UrlError> refusal;
    char* scheme = nullptr;
    char* host = nullptr;
    char* user = nullptr;
    char* password = nullptr;
    // The chain stops at the first failure, so `scheme` and `host` are both set whenever the else
    // branch reads them.
    if (curl->urlSet(url, CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK ||
        curl->urlGet(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl->urlGet(url, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        refusal = UrlError::FromCode(UrlError::kUnknown);
    } else {
        std::string_view s(scheme);
        bool hasUser = curl->urlGet(url, CURLUPART_USER, &user, 0) == CURLUE_OK;
        bool hasPassword = curl->urlGet(url, CURLUPART_PASSWORD, &password, 0) == CURLUE_OK;
        if (s != "http" && s != "https")
            refusal = UrlError::FromCode(UrlError::kUnknown);
        else if (hasUser || hasPassword || (s == "http" && !IsLoopbackHost(host)))
            refusal = UrlError::FromCode(UrlError::kSecureConnectionRequired);
    }
    // libcurl allocated these strings and must free them. Refusals are collected in `refusal`
    // instead of returned early, so that this cleanup runs for them too.
    for (char* part : {scheme, host, user, password}) curl->free(part);
    curl->urlCleanup(url);
    return refusal;
}

bool UrlLoader::IsLoopbackHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    std::string h(host);
    for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (h == "localhost" || h == "localhost.") return true;
    unsigned char v4[4];
    // inet_pton takes only the full four-part form: "127.1" parses as neither family and does not
    // count as loopback.
    if (inet_pton(AF_INET, h.c_str(), v4) == 1) return v4[0] == 127;
    unsigned char v6[16];
    if (inet_pton(AF_INET6, h.c_str(), v6) == 1) {
        static constexpr unsigned char kLoop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::equal(v6, v6 + 16, kLoop);
    }
    return false;
}

}  // namespace core
