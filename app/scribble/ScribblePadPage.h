#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/store/Object.h"

namespace scribble {

// One stored note page: its name, its ink (the drawing's serialised form, read from the store
// on first access) and its 0-based position in the pad.
class ScribblePadPage : public store::Object {
  public:
    static constexpr const char* kEntity = "ScribblePadPage";
    static constexpr const char* kName = "name";
    static constexpr const char* kDrawing = "drawing";
    static constexpr const char* kPosition = "position";

    std::optional<std::string> Name();
    void SetName(std::optional<std::string> name);
    std::optional<std::string> Drawing();
    void SetDrawing(std::optional<std::string> bytes);
    int32_t Position();
    void SetPosition(int32_t position);
};

}  // namespace scribble
