#pragma once

namespace scribble {

// Registers the screen "ScribblePadTutorial": a sheet with the five pages above, the dots and
// the button below; each page a picture and a tagged text. Called once at start-up.
void RegisterScribblePadTutorialScreen();

}  // namespace scribble
