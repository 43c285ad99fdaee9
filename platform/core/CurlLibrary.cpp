/*
 * Opens libcurl at run time and fills a table of its functions: the header supplies the types,
 * dlsym the addresses. Get does this once and hands out the same table afterwards. A table comes
 * back with all its pointers set or not at all, so callers test the table and not each function.
 */
#include "platform/core/CurlLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace core {

namespace {

// The soname the development package links against: the ABI the header describes.
constexpr const char* kSoname = "libcurl.so.4";

std::unique_ptr<CurlLibrary> Load(CurlLibrary* library) {
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        Log::Warning(std::string("URL loading: ") + kSoname + " cannot be loaded (" +
                     (why ? why : "unknown error") + "; install the package libcurl4)");
        return nullptr;
    }
    bool complete = true;
    // The cast takes its type from the field, so the name passed must be the function that field
    // was declared with. A missing name is logged and binding goes on, so one run reports them
    // all.
    auto bind = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            Log::Warning(std::string("URL loading: ") + kSoname + " has no " + name);
            complete = false;
        }
    };
    std::unique_ptr<CurlLibrary> loaded(library);
    bind(loaded->easyInit, "curl_easy_init");
    bind(loaded->easySetopt, "curl_easy_setopt");
    bind(loaded->easyGetinfo, "curl_easy_getinfo");
    bind(loaded->easyCleanup, "curl_easy_cleanup");
    bind(loaded->slistAppend, "curl_slist_append");
    bind(loaded->slistFreeAll, "curl_slist_free_all");
    bind(loaded->url, "curl_url");
    bind(loaded->urlSet, "curl_url_set");
    bind(loaded->urlGet, "curl_url_get");
    bind(loaded->urlCleanup, "curl_url_cleanup");
    bind(loaded->free, "curl_free");
    bind(loaded->multiInit, "curl_multi_init");
    bind(loaded->multiAddHandle, "curl_multi_add_handle");
    bind(loaded->multiRemoveHandle, "curl_multi_remove_handle");
    bind(loaded->multiPerform, "curl_multi_perform");
    bind(loaded->multiInfoRead, "curl_multi_info_read");
    bind(loaded->multiTimeout, "curl_multi_timeout");
    bind(loaded->multiPoll, "curl_multi_poll");
    bind(loaded->multiWakeup, "curl_multi_wakeup");
    bind(loaded->multiCleanup, "curl_multi_cleanup");
    decltype(&curl_global_init) globalInit = nullptr;
    bind(globalInit, "curl_global_init");
    // The order matters: globalInit is null when its own lookup failed, and complete is then
    // false.
    if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    // Kept for the life of the process, as a linked library would be.
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
    // The object is made here because the constructor is private and Load is no member. A null
    // result is kept as well, so a failed load is not tried again.
    static const std::unique_ptr<CurlLibrary> library = Load(new CurlLibrary);
    return library.get();
}

}  // namespace core
