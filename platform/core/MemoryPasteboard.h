#pragma once

// Usage (tests, headless runs):
//   auto pb = std::make_shared<core::MemoryPasteboard>();
//   core::Pasteboard::SetGeneral(pb);  ... EXPECT_EQ(pb->String(), "15");

#include <mutex>

#include "platform/core/Pasteboard.h"

namespace core {

// Thread-safe: the clipboard intents may run off the main thread.
class MemoryPasteboard : public Pasteboard {
  public:
    std::optional<std::string> String() const override {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void SetString(std::optional<std::string> text) override {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
        image_.reset();
    }
    std::optional<std::vector<std::uint8_t>> ImagePng() const override {
        std::lock_guard lock(mutex_);
        return image_;
    }
    void SetImagePng(std::vector<std::uint8_t> png) override {
        std::lock_guard lock(mutex_);
        image_ = std::move(png);
        text_.reset();
    }

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
    std::optional<std::vector<std::uint8_t>> image_;
};

}  // namespace core
