#include "platform/host/SdlPasteboard.h"

#include <SDL.h>

namespace host {

std::optional<std::string> SdlPasteboard::String() const {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string s(text);
    SDL_free(text);
    return s;
}

void SdlPasteboard::SetString(std::optional<std::string> text) {
    SDL_SetClipboardText(text ? text->c_str() : "");
}

}  // namespace host
