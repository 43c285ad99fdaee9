#pragma once

#include "platform/core/Pasteboard.h"

namespace host {

// The desktop clipboard through SDL (needs an initialised SDL video subsystem).
class SdlPasteboard : public core::Pasteboard {
  public:
    std::optional<std::string> String() const override;
    void SetString(std::optional<std::string> text) override;
};

}  // namespace host
