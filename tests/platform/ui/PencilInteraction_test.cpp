/*
 * Sends pencil double taps through a headless host and checks which interactions hear them and in
 * what order, then checks how the host's options set the pencil preferences. Recorders write their
 * names into a log owned by the test, so one comparison covers both who was called and the
 * sequence. The tests lean on ownership: a view keeps its interaction alive, while an interaction
 * does not keep its delegate, so tests hold on to delegates themselves. The preferences are static
 * and last only as long as the host that set them, which is why hosts are created in narrow
 * scopes.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"
#include "platform/ui/PencilInteraction.h"
#include "platform/ui/ViewController.h"

namespace {

using P = ui::PencilInteraction;

// Holds the log by reference, so the vector has to outlive the recorder. onTap is optional and
// runs after the name is logged, which lets a test change the interaction during delivery.
struct Recorder : ui::PencilInteractionDelegate {
    explicit Recorder(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name)) {}
    void PencilInteractionDidTap(ui::PencilInteraction& interaction) override {
        log.push_back(name);
        if (onTap) onTap(interaction);
    }
    std::vector<std::string>& log;
    std::string name;
    std::function<void(ui::PencilInteraction&)> onTap;
};

TEST(PencilInteraction, DoubleTapReachesEnabledInteractionsOfViewsInTheWindowInAttachmentOrder) {
    host::HeadlessHost h(host::HostOptions::Sized({800, 600}));
    auto root = std::make_shared<ui::ViewController>();
    h.SetRootViewController(root);
    h.RunTurn();
    std::vector<std::string> log;
    auto make = [&](const std::string& name, const std::shared_ptr<ui::View>& view) {
        auto delegate = std::make_shared<Recorder>(log, name);
        auto interaction = P::Make(delegate);
        interaction->AttachTo(view);
        // Both halves matter to the caller: the first is what keeps the delegate alive, the second
        // allows the interaction to be enabled, detached or released later.
        return std::pair{delegate, interaction};
    };
    auto inWindow = ui::View::Make<ui::View>();
    auto other = ui::View::Make<ui::View>();
    root->GetView()->AddSubview(inWindow);
    auto nested = ui::View::Make<ui::View>();
    inWindow->AddSubview(nested);
    // Attached before "first" although its view is nested deeper, so the expected order can only
    // come from attachment and not from the view tree.
    auto second = make("second", nested);  // attached first
    auto first = make("first", inWindow);
    auto outside = make("outside", other);  // a view in no window
    auto disabled = make("disabled", inWindow);
    disabled.second->SetEnabled(false);

    h.PencilDoubleTap();
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));

    // The view joins the window, the disabled one is enabled, one view leaves.
    log.clear();
    // Its interaction was attached before the disabled one, and joining the window later does not
    // move it: "outside" is still heard before "disabled".
    root->GetView()->AddSubview(other);
    disabled.second->SetEnabled(true);
    nested->RemoveFromSuperview();
    h.PencilDoubleTap();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "outside", "disabled"}));

    // A delegate that is gone hears nothing; a detached interaction neither; a view that is gone
    // takes its interaction along.
    log.clear();
    // The pair held the delegate's last strong reference, so the interaction stays attached to its
    // view but has nobody left to tell.
    first.first.reset();
    outside.second->Detach();
    std::weak_ptr<P> weakDisabled = disabled.second;
    // Gives up the test's own reference; from now on the view alone keeps the interaction alive.
    disabled.second.reset();
    EXPECT_FALSE(weakDisabled.expired()) << "the view keeps its interaction";
    h.PencilDoubleTap();
    EXPECT_EQ(log, (std::vector<std::string>{"disabled"}));
    inWindow->RemoveFromSuperview();
    // With the view out of the tree, this drops the last reference to it. The log is not cleared,
    // so a single "disabled" afterwards proves that the second tap added nothing.
    inWindow.reset();
    h.PencilDoubleTap();
    EXPECT_TRUE(weakDisabled.expired());
    EXPECT_EQ(log, (std::vector<std::string>{"disabled"}));

    // A delegate may detach its own interaction while the tap is delivered.
    log.clear();
    auto late = ui::View::Make<ui::View>();
    root->GetView()->AddSubview(late);
    auto a = make("a", late);
    auto b = make("b", late);
    a.first->onTap = [](ui::PencilInteraction& i) { i.Detach(); };
    h.PencilDoubleTap();
    h.PencilDoubleTap();
    // The first tap reaches both, even though a detaches itself before b has been called; the
    // second tap reaches b only.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
}

TEST(PencilInteraction, PreferencesDefaultAndComeFromTheHeadlessHostsOptions) {
    {
        host::HeadlessHost h;
        EXPECT_EQ(P::PreferredTapAction(), P::kSwitchEraser);
        EXPECT_FALSE(P::PrefersPencilOnlyDrawing());
        // A number that matches none of the named actions is stored unchanged, not rejected or
        // replaced by the default.
        P::SetPreferredTapAction(7);  // kept as it is
        EXPECT_EQ(static_cast<int>(P::PreferredTapAction()), 7);
    }
    EXPECT_EQ(P::PreferredTapAction(), P::kSwitchEraser) << "a host leaves the defaults behind";

    // rest lists the arguments that parsing must leave behind for others. In the failing rows
    // action, only and rest are mere fillers, since the loop stops at the error text.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int action;
        bool only;
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        {{"--drive", "x"}, true, P::kSwitchEraser, false, {"--drive", "x"}},
        {{"--pencil-tap-action", "ignore"}, true, P::kIgnore, false, {}},
        {{"--pencil-tap-action", "eraser"}, true, P::kSwitchEraser, false, {}},
        {{"--pencil-tap-action", "previous", "--pencil-only"}, true, P::kSwitchPrevious, true, {}},
        {{"--pencil-only", "--pencil-tap-action", "palette"}, true, P::kShowColorPalette, true, {}},
        {{"--pencil-tap-action", "attributes", "--headless"},
         true,
         P::kShowInkAttributes,
         false,
         {"--headless"}},
        {{"--pencil-tap-action", "rainbow"}, false, 0, false, {}},
        {{"--pencil-tap-action"}, false, 0, false, {}},
    };
    for (const Case& c : cases) {
        host::HostOptions o;
        // A copy, because parsing removes the options it understands from the vector and the table
        // is const.
        auto args = c.args;
        std::string error;
        ASSERT_EQ(o.ParseArguments(args, &error), c.ok) << c.args[0] << " " << error;
        if (!c.ok) {
            // The message has to name the option at fault, both for an unknown value and for a
            // missing one.
            EXPECT_NE(error.find("--pencil-tap-action"), std::string::npos);
            continue;
        }
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(o.pencilTapAction, c.action);
        EXPECT_EQ(o.pencilOnly, c.only);
        // The parsed options reach the static preferences only through a host built from them, so
        // each case makes its own.
        host::HeadlessHost h(o);
        EXPECT_EQ(static_cast<int>(P::PreferredTapAction()), c.action);
        EXPECT_EQ(P::PrefersPencilOnlyDrawing(), c.only);
    }
}

}  // namespace
