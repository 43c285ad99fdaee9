// Screens registered by name: lookups, the controllers' knowledge of their storyboard, and the
// order of an embed transition.
#include "platform/ui/Storyboard.h"

#include <gtest/gtest.h>

#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

// Shared by both controllers below, so the calls of parent and child land in one sequence; the
// test clears it just before the embed it wants to watch.
std::vector<std::string> journal;

class Child : public ui::ViewController {
  public:
    void ViewDidLoad() override { journal.push_back("child did load"); }
};

class Parent : public ui::ViewController {
  public:
    void PrepareForSegue(const ui::StoryboardSegue& segue) override {
        // The suffix would show up if the child had joined the parent before the callback, so the
        // journal also proves that preparing comes first.
        journal.push_back("prepare " + segue.identifier +
                          (Children().empty() ? "" : " (already added)"));
        EXPECT_EQ(segue.source, this);
        destination = segue.destination.get();
    }
    ui::ViewController* destination = nullptr;
};

TEST(Storyboard, LookupsAndEmbedOrder) {
    // The registry outlives a test, so names are dropped here and again at the end, to keep other
    // tests from finding them.
    ui::Storyboard::ResetForTests();
    EXPECT_FALSE(ui::Storyboard::Named("Intro"));
    ui::Storyboard::Register("Intro", {[] { return std::make_shared<Parent>(); },
                                       {{"Child", [] { return std::make_shared<Child>(); }}}});
    auto sb = ui::Storyboard::Named("Intro");
    ASSERT_TRUE(sb);
    EXPECT_FALSE(sb->InstantiateViewController("Nope"));
    auto parent = std::dynamic_pointer_cast<Parent>(sb->InstantiateInitialViewController());
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->GetStoryboard(), sb);
    auto child = sb->InstantiateViewController("Child");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->GetStoryboard(), sb);
    // Instantiating must not load the view, or the load entry would be cleared below and the embed
    // order could not be seen.
    EXPECT_FALSE(child->IsViewLoaded());

    journal.clear();
    auto container = ui::View::Make<ui::View>(gfx::Rect{0, 0, 300, 200});
    parent->GetView()->AddSubview(container);
    parent->EmbedChild("embed", child, *container);
    EXPECT_EQ(journal, (std::vector<std::string>{"prepare embed", "child did load"}));
    EXPECT_EQ(parent->destination, child.get());
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->GetView()->Superview(), container);

    // Registering again replaces; a definition without an initial controller gives none.
    ui::Storyboard::Register("Intro", {});
    EXPECT_FALSE(ui::Storyboard::Named("Intro")->InstantiateInitialViewController());
    // The first definition had this name, so the whole entry is replaced and not merged.
    EXPECT_FALSE(ui::Storyboard::Named("Intro")->InstantiateViewController("Child"));
    ui::Storyboard::ResetForTests();
}

}  // namespace
