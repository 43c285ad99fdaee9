#pragma once

#include <optional>

#include <SDL.h>

#include "platform/render/Rect.h"

namespace ui {
class Window;
}

namespace host {

// The desktop input method's side of text input: compositions (SDL's editing events, plain and
// extended) go to the window's first responder as preedit, and the caret rectangle goes back so
// the candidate window sits at the caret. Committed text is an ordinary text event.
class SdlTextInput {
  public:
    // `zoom`: SDL window units per point.
    explicit SdlTextInput(double zoom) : zoom_(zoom) {}

    // Handles an editing event (frees an extended event's text); false for any other event.
    bool Handle(const SDL_Event& event, ui::Window& window);

    struct Update {
        std::optional<SDL_Rect> rect;   // a new caret rectangle (SDL window units)
        bool clearComposition = false;  // editing ended during a composition
    };
    // After a loop turn: what to tell SDL.
    Update AfterTurn(ui::Window& window);

    // SDL counts the composition's cursor in characters; the responders take bytes.
    static size_t ByteOffset(const char* text, int characters);

  private:
    double zoom_;
    std::optional<gfx::Rect> lastRect_;
    bool composing_ = false;
};

}  // namespace host
