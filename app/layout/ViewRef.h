#pragma once

namespace layout {

// The main views any part of the screen reaches through the layout machine, filled once by the
// builders (the tape height guide is kept apart: it is a guide, not a view).
enum class ViewRef {
    kScribblePadView,
    kDisplayView,
    kTapeView,
    kKeyboardFrame,
    kBaseKeypad,
    kDegRadSwitch,
    kControlBox,
    kPhysicsView,
    kKeyOne,
    kExBackKey,
    kBaseBackKey,
    kExMemoryKey,
    kSciMemoryKey,
    kExportButton,
    kMainContainer,
    kScienceToggle,
    kLayoutMenuButton,
    kSettingsButton,
};

inline constexpr int kViewRefCount = 18;

}  // namespace layout
