#pragma once

// Usage:
//   core::Pasteboard::General().SetString("12.5");
//   std::optional<std::string> text = core::Pasteboard::General().String();  // nullopt: no text
//   core::Pasteboard::General().Clear();
//   core::Pasteboard::General().SetImagePng(pngBytes);   // an image replaces any text
// The general pasteboard is a MemoryPasteboard until the windowed host installs the system
// clipboard with SetGeneral().

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Holds text or one image, never both: setting either replaces the other.
class Pasteboard {
  public:
    virtual ~Pasteboard() = default;

    // nullopt while it holds no text (also while it holds an image).
    virtual std::optional<std::string> String() const = 0;
    // nullopt clears the pasteboard.
    virtual void SetString(std::optional<std::string> text) = 0;
    // The image as PNG bytes (this layer sits below drawing: callers encode); nullopt without one.
    virtual std::optional<std::vector<std::uint8_t>> ImagePng() const = 0;
    virtual void SetImagePng(std::vector<std::uint8_t> png) = 0;
    void Clear() { SetString(std::nullopt); }

    static Pasteboard& General();
    // Installs the general pasteboard (nullptr: back to a fresh in-memory one).
    static void SetGeneral(std::shared_ptr<Pasteboard> pasteboard);
};

}  // namespace core
