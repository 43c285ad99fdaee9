#pragma once

namespace ui {

// How a presented view controller is shown. kNone is only an answer of a popover delegate's
// adaptive-style question: keep the popover as it is. kFormSheet is a centred panel on a regular
// width and a sheet on a compact one.
enum class ModalPresentationStyle { kSheet, kPopover, kAlert, kFormSheet, kNone };

}  // namespace ui
