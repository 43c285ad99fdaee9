#pragma once

namespace ui {

// How a presented view controller is shown. kNone is only an answer of a popover delegate's
// adaptive-style question: keep the popover as it is.
enum class ModalPresentationStyle { kSheet, kPopover, kAlert, kNone };

}  // namespace ui
