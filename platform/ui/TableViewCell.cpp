#include "platform/ui/TableViewCell.h"

namespace ui {

TableViewCell::TableViewCell() = default;

TableViewCell::~TableViewCell() = default;

void TableViewCell::DidMake() {
    View::DidMake();
    contentView_ = std::make_shared<View>(Bounds());
    AddSubview(contentView_);
}

void TableViewCell::SetBackgroundView(std::shared_ptr<View> view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->RemoveFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->SetFrame(Bounds());
        InsertSubviewBelow(backgroundView_, contentView_.get());
    }
}

gfx::Size TableViewCell::SystemLayoutSizeFitting(gfx::Size target) {
    if (!contentView_) return View::SystemLayoutSizeFitting(target);
    return {target.width, contentView_->SystemLayoutSizeFitting(target).height};
}

void TableViewCell::LayoutSubviews() {
    View::LayoutSubviews();
    gfx::Rect b{0, 0, Bounds().Width(), Bounds().Height()};
    if (contentView_) contentView_->SetFrame(b);
    if (backgroundView_) backgroundView_->SetFrame(b);
}

}  // namespace ui
