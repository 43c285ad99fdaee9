#pragma once

// Usage:
//   core::Pasteboard::General().SetString("12.5");
//   std::optional<std::string> text = core::Pasteboard::General().String();  // nullopt: no text
//   core::Pasteboard::General().Clear();
// The general pasteboard is a MemoryPasteboard until the windowed host installs the system
// clipboard with SetGeneral().

#include <memory>
#include <optional>
#include <string>

namespace core {

class Pasteboard {
  public:
    virtual ~Pasteboard() = default;

    virtual std::optional<std::string> String() const = 0;
    // nullopt clears the pasteboard.
    virtual void SetString(std::optional<std::string> text) = 0;
    void Clear() { SetString(std::nullopt); }

    static Pasteboard& General();
    // Installs the general pasteboard (nullptr: back to a fresh in-memory one).
    static void SetGeneral(std::shared_ptr<Pasteboard> pasteboard);
};

}  // namespace core
