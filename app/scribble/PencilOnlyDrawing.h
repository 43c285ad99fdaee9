#pragma once

namespace scribble {

// The pencil-only drawing preference: when true, only the pencil draws on a page canvas and
// fingers scroll. Written by the pad when it builds itself; each canvas reads it once when made.
extern bool PencilOnlyDrawing;

}  // namespace scribble
