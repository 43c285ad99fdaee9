#pragma once

namespace ui {

// How a label fits text that is too long: wrap (multi-line), clip, or truncate with an ellipsis.
enum class LineBreakMode {
    kWordWrap,
    kCharWrap,
    kClip,
    kTruncateHead,
    kTruncateTail,
    kTruncateMiddle
};

}  // namespace ui
