#include "platform/render/SvgLibrary.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "platform/core/BackgroundValue.h"
#include "platform/core/Log.h"

namespace gfx {

namespace {

// The soname the development package links against: the ABI the header describes.
constexpr const char* kSoname = "librsvg-2.so.2";

const SvgLibrary* Load() {
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        core::Log::Warning(std::string("SVG images: ") + kSoname + " cannot be loaded (" +
                           (why ? why : "unknown error") + "; install the package librsvg2-2)");
        return nullptr;
    }
    // Kept for the life of the process, as a linked library would be; made once (call_once).
    static SvgLibrary library;
    bool complete = true;
    auto bind = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            core::Log::Warning(std::string("SVG images: ") + kSoname + " has no " + name);
            complete = false;
        }
    };
    bind(library.newFromFile, "rsvg_handle_new_from_file");
    bind(library.newFromData, "rsvg_handle_new_from_data");
    bind(library.intrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    bind(library.intrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
    bind(library.renderDocument, "rsvg_handle_render_document");
    if (!complete) return nullptr;
    // Started here rather than by the first symbol the window shows: librsvg's own machinery
    // (XML, styles) and GIO's file layer, which reading a document from a file goes through.
    static constexpr char kEmpty[] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>";
    if (RsvgHandle* h = library.newFromData(reinterpret_cast<const guint8*>(kEmpty),
                                            sizeof kEmpty - 1, nullptr))
        g_object_unref(h);
    using NewForPath = GFile* (*)(const char*);
    if (auto newForPath = reinterpret_cast<NewForPath>(dlsym(handle, "g_file_new_for_path")))
        g_object_unref(newForPath("/"));
    return &library;
}

core::BackgroundValue<const SvgLibrary*>& TheLoading() {
    static core::BackgroundValue<const SvgLibrary*> loading(Load);
    return loading;
}

}  // namespace

void SvgLibrary::Preload() {
    TheLoading().Start();
}

const SvgLibrary* SvgLibrary::Get() {
    return TheLoading().Get();
}

}  // namespace gfx
