// Stored pages come from a file anyone can edit: the decoder must refuse what is not a drawing,
// never allocate more than the bytes imply, and be canonical for what it accepts. The lenient
// reader keeps a subset of the strokes that is itself a drawing, and all of a sound one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ink/DrawingCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto drawing = ink::DrawingCodec::Decode(bytes);
    std::size_t dropped = 0;
    auto sound = ink::DrawingCodec::DecodeSound(bytes, &dropped);
    if (sound && !ink::DrawingCodec::Decode(ink::DrawingCodec::Encode(*sound))) __builtin_trap();
    if (drawing && (!sound || dropped != 0 || !(*sound == *drawing))) __builtin_trap();
    if (!drawing) return 0;
    if (ink::DrawingCodec::Encode(*drawing) != bytes) __builtin_trap();
    auto bounds = drawing->Bounds();
    if (bounds.has_value() == drawing->IsEmpty()) __builtin_trap();
    if (bounds) {
        auto all = drawing->StrokesWithPointIn(bounds->InsetBy(-1, -1));
        if (all.size() != drawing->Strokes().size()) __builtin_trap();
        drawing->StrokesWithPointIn({bounds->MidX(), bounds->MidY(), 10, 10});
    }
    return 0;
}
