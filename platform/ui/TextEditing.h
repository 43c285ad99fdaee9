#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/AttributedString.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/KeyCommand.h"
#include "platform/ui/Press.h"
#include "platform/ui/TextAlignment.h"

namespace ui {

class TextBuffer;

// What the text-input views share: their editing keys, which presses type text, and the shown
// text with the input method's composition underlined.
class TextEditing {
  public:
    enum class Edit {
        kLeft,
        kRight,
        kWordLeft,
        kWordRight,
        kHome,
        kEnd,
        kUp,
        kDown,
        kSelectAll,
        kCopy,
        kCut,
        kPaste,
        kDeleteBackward,
        kDeleteForward,
        kReturn
    };
    using Perform = std::function<void(Edit edit, bool extend)>;

    // The hidden key commands of a text-input view, asking for priority (arrows, Home, End,
    // Backspace, Delete, Ctrl+A/C/X/V, Return). A single line takes Up and Down as Home and End.
    // `perform` runs while the view holds them.
    static std::vector<KeyCommand> Commands(bool multiLine, const Perform& perform);
    // A key that types text (its text arrives as a text event); named keys and chords do not.
    static bool TypesText(const Press& press);
    // Characters (code points) before byte `index`: attributed ranges count characters.
    static size_t CharsBefore(const std::string& text, size_t index);
    static gfx::TextLayout::Alignment LayoutAlignment(TextAlignment alignment);
    // The buffer's shown text, its composition underlined.
    static gfx::AttributedString Shown(const TextBuffer& buffer);
};

}  // namespace ui
