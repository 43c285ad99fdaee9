#pragma once

#include <cstdint>
#include <memory>

#include "app/engine/CalcHistory.h"

namespace engine {

// What shows one history line on screen (the tape row). Removals and updates are never animated.
class HistoryItemVisualizer {
  public:
    virtual ~HistoryItemVisualizer() = default;

    // Shows a new label for token at index; -1 means after the last label.
    virtual void InsertSubitem(const std::shared_ptr<CalcHistory::Subitem>& token, int64_t index,
                               bool animated) = 0;
    virtual void RemoveSubitem(int64_t index) = 0;
    // Renders the label at index again from its token.
    virtual void UpdateSubitem(int64_t index) = 0;
};

}  // namespace engine
