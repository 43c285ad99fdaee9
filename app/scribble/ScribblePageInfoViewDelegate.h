#pragma once

#include <memory>
#include <string>

namespace ui {
class View;
}

namespace scribble {

// What a page header asks of the page strip while its page is the current one.
class ScribblePageInfoViewDelegate {
  public:
    virtual ~ScribblePageInfoViewDelegate() = default;
    // The counter was tapped: the page list, anchored at `sender`.
    virtual void ShowPageList(const std::shared_ptr<ui::View>& sender) = 0;
    // The name field changed: the current page takes `name` and stores it.
    virtual void RenameCurrentPage(const std::string& name) = 0;
};

}  // namespace scribble
