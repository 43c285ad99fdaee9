#pragma once

// Usage:
//   const core::CurlLibrary* curl = core::CurlLibrary::Get();   // nullptr: libcurl is missing
//   CURL* easy = curl->easyInit();

#include <curl/curl.h>

namespace core {

// libcurl, loaded the first time a URL is checked or loaded rather than with the program: it
// brings two dozen libraries of its own (TLS, Kerberos, LDAP, SSH …) whose loading and
// relocation the start would otherwise pay, for a service most runs never call. Its functions
// keep libcurl's own types; curl_global_init has run once it is returned.
class CurlLibrary {
  public:
    // The loaded library; nullptr, with one warning, when it cannot be loaded.
    static const CurlLibrary* Get();

    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_timeout) multiTimeout = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;

  private:
    CurlLibrary() = default;
};

}  // namespace core
