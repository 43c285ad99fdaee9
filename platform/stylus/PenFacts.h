#pragma once

#include <optional>
#include <string>

namespace stylus {

// What a connected pen reports about itself; a fact it does not report is empty.
struct PenFacts {
    std::optional<std::string> friendlyName;
    std::optional<std::string> modelFriendlyName;
    std::optional<std::string> firmwareVersion;
    std::optional<std::string> hardwareVersion;
    std::optional<std::string> serialNumber;
    unsigned batteryLevel = 0;  // percent
};

}  // namespace stylus
