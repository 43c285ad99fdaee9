/*
 * Translates between SDL's editing events and the window's preedit and caret. Handle records
 * whether a composition is open, and AfterTurn reports a cancellation to the caller only if one
 * was.
 */
#include "platform/host/SdlTextInput.h"

#include <cmath>
#include <string>

#include "platform/ui/Window.h"

namespace host {

// For "né" and 2 characters the result is 3, as é takes two bytes. A count past the end gives the
// text's length.
size_t SdlTextInput::ByteOffset(const char* text, int characters) {
    size_t i = 0;
    for (int c = 0; c < characters && text[i]; ++c) {
        ++i;
        while (text[i] && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
    }
    return i;
}

bool SdlTextInput::Handle(const SDL_Event& e, ui::Window& window) {
    const char* text = nullptr;
    int start = 0;
    if (e.type == SDL_TEXTEDITING) {
        text = e.edit.text;
        start = e.edit.start;
    } else if (e.type == SDL_TEXTEDITING_EXT) {
        text = e.editExt.text;
        start = e.editExt.start;
    } else {
        return false;
    }
    std::string s = text ? text : "";
    // Freed only after the copy into `s`, since `text` points to the same memory.
    if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);
    composing_ = !s.empty();
    window.HandlePreedit(s, ByteOffset(s.c_str(), std::max(0, start)));
    return true;
}

SdlTextInput::Update SdlTextInput::AfterTurn(ui::Window& window) {
    Update u;
    if (window.TakeCompositionCancelled() && composing_) {
        u.clearComposition = true;
        composing_ = false;
    }
    auto rect = window.TextInputRect();
    if (rect && rect != lastRect_) {
        u.rect = SDL_Rect{static_cast<int>(std::lround(rect->X() * zoom_)),
                          static_cast<int>(std::lround(rect->Y() * zoom_)),
                          static_cast<int>(std::lround(std::max(1.0, rect->Width() * zoom_))),
                          static_cast<int>(std::lround(rect->Height() * zoom_))};
    }
    // Stored even when empty, so a caret that disappears and returns to the same place is reported
    // again.
    lastRect_ = rect;
    return u;
}

}  // namespace host
