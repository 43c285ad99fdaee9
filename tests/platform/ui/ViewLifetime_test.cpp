/*
 * Checks when a view gets its subviews and when it dies. Make has to run DidMake once the shared
 * owner exists, so that a composite can add its children there. The lifetime tests watch a view
 * through a weak pointer, give up the last strong one while an action or an animation is still
 * under way, then move the headless host on and read counters.
 */
#include <gtest/gtest.h>

#include "platform/core/BindWeak.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

// A composite view: its subviews are built once, when it has its shared owner.
class Composite : public ui::View {
  public:
    int made = 0;
    std::shared_ptr<ui::Label> label = std::make_shared<ui::Label>("x");

  protected:
    void DidMake() override {
        ui::View::DidMake();
        ++made;
        AddSubview(label);  // needs SharedFromThis(): would throw in a constructor
    }
};

TEST(ViewMake, BuildsSubviewsOnceWithTheSharedOwner) {
    auto c = ui::View::Make<Composite>();
    EXPECT_EQ(c->made, 1);
    EXPECT_EQ(c->label->Superview(), c);

    auto b = ui::View::Make<ui::Button>();
    b->SetTitle("7");
    EXPECT_EQ(b->TitleLabel()->Superview(), b) << "a button has its subviews before it is placed";
    EXPECT_EQ(b->GetImageView()->Superview(), b);
}

TEST(ViewLifetime, AViewReleasedFromInsideItsOwnAction) {
    host::HeadlessHost host(host::HostOptions::Sized({300, 300}));
    std::weak_ptr<ui::Button> watch;
    int ran = 0;
    {
        auto b = ui::View::Make<ui::Button>();
        b->SetFrame({10, 10, 80, 80});
        host.GetWindow().AddSubview(b);
        // The handler holds the button weakly; a strong pointer stored in the button's own action
        // would form a ring and watch would never expire.
        b->AddAction(ui::kTouchUpInside, core::BindWeak(b, [&](ui::Button& self, ui::Control&) {
                         ++ran;
                         self.RemoveFromSuperview();  // the window held the last reference
                     }));
        b->AddAction(ui::kTouchUpInside, [&](ui::Control&) { ++ran; });
        // b goes out of scope right after this, so from then on the window owns the button.
        watch = b;
    }
    host.Tap({50, 50});
    host.RunTurn();
    EXPECT_EQ(ran, 2) << "actions after the one that released the view still run on the copy";
    EXPECT_TRUE(watch.expired());
    host.Tap({50, 50});  // nothing there any more
    EXPECT_EQ(ran, 2);
}

TEST(ViewLifetime, ACompletionWhoseViewIsGoneDoesNothing) {
    host::HeadlessHost host(host::HostOptions::Sized({300, 300}));
    auto v = std::make_shared<ui::View>(gfx::Rect{0, 0, 50, 50});
    host.GetWindow().AddSubview(v);
    int completions = 0;
    ui::Animator::Animate(
        0.2, [&] { v->SetAlpha(0); }, core::BindWeak(v, [&](ui::View& self, bool) {
            ++completions;
            self.SetHidden(true);
        }));
    std::weak_ptr<ui::View> watch = v;
    v->RemoveFromSuperview();
    v.reset();
    // 0.5 s is well past the 0.2 s duration, so a completion with a live view would have run by
    // now.
    host.Advance(0.5);
    EXPECT_TRUE(watch.expired()) << "the completion must not keep the view alive";
    EXPECT_EQ(completions, 0);
}

}  // namespace
