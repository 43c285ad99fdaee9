#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Image.h"

namespace ui {

// A row of a menu: a title, an optional image (a symbol or any image) and a handler that runs
// after the menu closed.
class MenuAction {
  public:
    enum Attributes : uint32_t { kDisabled = 1u << 0, kDestructive = 1u << 1, kHidden = 1u << 2 };
    using Handler = std::function<void(MenuAction&)>;

    MenuAction(std::string title, std::shared_ptr<gfx::Image> image, Handler handler,
               std::string identifier = {})
        : title_(std::move(title)),
          image_(std::move(image)),
          handler_(std::move(handler)),
          identifier_(std::move(identifier)) {}

    const std::string& Title() const { return title_; }
    const std::shared_ptr<gfx::Image>& Image() const { return image_; }
    const std::string& Identifier() const { return identifier_; }
    uint32_t GetAttributes() const { return attributes_; }
    void SetAttributes(uint32_t attributes) { attributes_ = attributes; }
    bool Has(Attributes a) const { return (attributes_ & a) != 0; }
    void Run() {
        if (handler_) handler_(*this);
    }

  private:
    std::string title_;
    std::shared_ptr<gfx::Image> image_;
    Handler handler_;
    std::string identifier_;
    uint32_t attributes_ = 0;
};

}  // namespace ui
