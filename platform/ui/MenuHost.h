#pragma once

#include <memory>
#include <string>

#include "platform/render/Insets.h"

namespace ui {

class Responder;
class View;

// What a menu shown over a window needs of it: the window as a view (bounds, hit testing), the
// layer menus live in, the insets they keep clear of, and the responder chain that performs
// their actions. Window is the one host.
class MenuHost {
  public:
    virtual ~MenuHost() = default;

    virtual View& HostView() = 0;
    virtual View& MenuLayer() = 0;
    virtual gfx::Insets WindowSafeAreaInsets() const = 0;
    virtual std::shared_ptr<Responder> TargetForAction(const std::string& action,
                                                       const Responder* sender) const = 0;
    virtual bool SendAction(const std::string& action, Responder* sender) = 0;
};

}  // namespace ui
