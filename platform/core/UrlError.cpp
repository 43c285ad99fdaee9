/*
 * Maps a failed libcurl transfer to one of the platform's error numbers and gives such a number a
 * localized sentence. The two steps are separate: CodeForTransfer knows libcurl and the OS errno
 * but makes no text, while FromCode starts from a bare number, so it also serves errors that did
 * not come from a transfer, such as the refusals of UrlLoader::CheckUrl.
 */
#include "platform/core/UrlError.h"

#include <curl/curl.h>

#include <cerrno>

#include "platform/core/Localization.h"

namespace core {

// A code without a case of its own, kUnknown included, keeps its number and gets the general
// sentence.
UrlError UrlError::FromCode(int code) {
    const char* text = "The request failed.";
    switch (code) {
        case kCancelled:
            text = "Cancelled.";
            break;
        case kNotConnectedToInternet:
            text = "No Internet connection.";
            break;
        case kTimedOut:
            text = "The request timed out.";
            break;
        case kCannotFindHost:
            text = "The server's address could not be found.";
            break;
        case kCannotConnectToHost:
            text = "Could not connect to the server.";
            break;
        case kNetworkConnectionLost:
            text = "The network connection was lost.";
            break;
        case kDataLengthExceedsMaximum:
            text = "The answer was larger than allowed.";
            break;
        case kSecureConnectionFailed:
            text = "A secure connection to the server could not be made.";
            break;
        case kServerCertificateUntrusted:
            text = "The server's certificate is not trusted.";
            break;
        case kSecureConnectionRequired:
            text = "A secure connection is required.";
            break;
        default:
            break;
    }
    return UrlError{code, Localization::Tr(text, "URL loading error")};
}

int UrlError::CodeForTransfer(int curlResult, int osErrno, bool networkUp) {
    switch (static_cast<CURLcode>(curlResult)) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            // A lookup can fail the same way for a wrong name and for a machine that is offline;
            // the interface state tells them apart.
            return networkUp ? kCannotFindHost : kNotConnectedToInternet;
        case CURLE_COULDNT_CONNECT:
            if (osErrno == ENETUNREACH) return kNotConnectedToInternet;
            return kCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT:
            return kTimedOut;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return osErrno == ENETUNREACH ? kNotConnectedToInternet : kNetworkConnectionLost;
        case CURLE_FILESIZE_EXCEEDED:
            return kDataLengthExceedsMaximum;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
            return kSecureConnectionFailed;
        // Here the check of the certificate failed, whereas the group above covers the handshake,
        // ciphers and the client's own certificate.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return kServerCertificateUntrusted;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kSecureConnectionRequired;
        // CURLE_OK lands here too, so a successful transfer would read as kUnknown. Cancelling has
        // no case: kCancelled is never returned.
        default:
            return kUnknown;
    }
}

}  // namespace core
