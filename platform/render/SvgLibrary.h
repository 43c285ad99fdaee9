#pragma once

// Usage:
//   const gfx::SvgLibrary* svg = gfx::SvgLibrary::Get();   // nullptr: librsvg is missing
//   RsvgHandle* handle = svg->newFromFile(path, &error);

#include <librsvg/rsvg.h>

namespace gfx {

// librsvg, loaded on a thread of its own while the window opens rather than with the program:
// its loading binds two thousand symbols and brings XML and Unicode libraries, some 30 ms the
// start would otherwise spend before its first line. Its functions keep librsvg's own types.
class SvgLibrary {
  public:
    // Starts loading the library on a thread; call it early in main.
    static void Preload();

    // The loaded library, waiting for a load under way (started here if none is); nullptr, with
    // one warning, when it cannot be loaded.
    static const SvgLibrary* Get();

    decltype(&rsvg_handle_new_from_file) newFromFile = nullptr;
    decltype(&rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;
};

}  // namespace gfx
