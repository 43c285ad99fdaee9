/*
 * The alignments a text view can ask for, turned into a layout's own by
 * TextEditing::LayoutAlignment.
 */
#pragma once

namespace ui {

enum class TextAlignment { kNatural, kLeft, kCenter, kRight, kJustified };

}  // namespace ui
