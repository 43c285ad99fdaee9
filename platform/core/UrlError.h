#pragma once

// Usage: if (error && error->code == core::UrlError::kNotConnectedToInternet) ...

#include <string>

namespace core {

// A transfer that ended without an HTTP answer. The codes are the platform's own numbers, which
// callers compare against; the description is localized.
struct UrlError {
    static constexpr int kCancelled = -999;
    static constexpr int kUnknown = -1;
    static constexpr int kTimedOut = -1001;
    static constexpr int kCannotFindHost = -1003;
    static constexpr int kCannotConnectToHost = -1004;
    static constexpr int kNetworkConnectionLost = -1005;
    static constexpr int kNotConnectedToInternet = -1009;
    static constexpr int kSecureConnectionRequired = -1022;
    static constexpr int kDataLengthExceedsMaximum = -1103;
    static constexpr int kSecureConnectionFailed = -1200;
    static constexpr int kServerCertificateUntrusted = -1202;

    int code = kUnknown;
    std::string description;

    // The error for a code, with its localized description.
    static UrlError FromCode(int code);

    // The code for a finished libcurl transfer: its CURLcode, the OS errno libcurl saw and whether
    // any non-loopback network interface is up (only consulted for a failed name lookup).
    static int CodeForTransfer(int curlResult, int osErrno, bool networkUp);
};

}  // namespace core
