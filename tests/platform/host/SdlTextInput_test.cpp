/*
 * Feeds hand-made SDL text events through SdlTextInput into a text field in a headless window and
 * checks what the field then holds. Compositions land in the field's marked text and commits in
 * its text, which works only because the fixture makes the field first responder. In the other
 * direction, AfterTurn tells what has to be passed on: a caret rectangle that changed, or a
 * composition to clear. It compares with what it reported before, so the order of its calls
 * matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "platform/host/HeadlessHost.h"
#include "platform/host/KeyTextPairing.h"
#include "platform/host/SdlTextInput.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

class SdlTextInputTest : public ::testing::Test {
  protected:
    // The 2 is the zoom from points to SDL window units; the caret test multiplies by the same
    // number.
    SdlTextInputTest() : host(host::HostOptions::Sized({300, 200})), input(2) {
        auto vc = std::make_shared<ui::ViewController>();
        host.SetRootViewController(vc);
        field = ui::View::Make<ui::TextField>();
        field->SetFrame({10, 10, 200, 40});
        vc->GetView()->AddSubview(field);
        field->BecomeFirstResponder();
        host.RunTurn();
    }
    host::HeadlessHost host;
    host::SdlTextInput input;
    std::shared_ptr<ui::TextField> field;
};

TEST_F(SdlTextInputTest, EditingEventsBecomePreeditWithByteCursors) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "\u306b\u307b\u3093");  // three characters of three bytes
    e.edit.start = 2;
    EXPECT_TRUE(input.Handle(e, host.GetWindow()));
    EXPECT_EQ(field->MarkedText(), "\u306b\u307b\u3093");
    EXPECT_EQ(field->Text(), "");

    // The extended event carries a long composition whole; its text is freed.
    std::string longText(200, 'k');
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    // Handle frees this text, so it must come from SDL's allocator and must not be used
    // afterwards. The 200 bytes would not fit the fixed array of the plain event.
    ext.editExt.text = SDL_strdup(longText.c_str());
    ext.editExt.start = 200;
    EXPECT_TRUE(input.Handle(ext, host.GetWindow()));
    EXPECT_EQ(field->MarkedText(), longText);

    // An editing event with no text ends the composition and clears the marked text.
    SDL_Event end{};
    end.type = SDL_TEXTEDITING;
    EXPECT_TRUE(input.Handle(end, host.GetWindow()));
    EXPECT_EQ(field->MarkedText(), "");

    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    EXPECT_FALSE(input.Handle(other, host.GetWindow()));

    // Offsets go in as characters and come out as bytes: "a" takes one and the kana three, so two
    // characters end at byte 4. A count past the end stops at the length, here 2.
    EXPECT_EQ(host::SdlTextInput::ByteOffset("a\u306bb", 2), 4u);
    EXPECT_EQ(host::SdlTextInput::ByteOffset("ab", 5), 2u);
}

TEST_F(SdlTextInputTest, SplitCommitsAreEachInserted) {
    std::vector<host::KeyTextPairing::Event> batch(2);
    batch[0].kind = batch[1].kind = host::KeyTextPairing::Event::Kind::kText;
    batch[0].text = "\u65e5\u672c";
    batch[1].text = "\u8a9e";
    // Both texts of the batch must come out of Pair as separate entries; a dropped one would leave
    // the word incomplete.
    for (const auto& d : host::KeyTextPairing::Pair(batch, 0)) host.GetWindow().HandleText(d.text);
    EXPECT_EQ(field->Text(), "\u65e5\u672c\u8a9e");
}

TEST_F(SdlTextInputTest, TheCaretRectangleFollowsAndACancelledCompositionIsCleared) {
    auto first = input.AfterTurn(host.GetWindow());
    ASSERT_TRUE(first.rect);
    EXPECT_FALSE(first.clearComposition);
    // SDL window units are points × zoom.
    EXPECT_NEAR(first.rect->x, 2 * field->ConvertRectTo(field->CaretRect(), nullptr).X(), 1);
    EXPECT_FALSE(input.AfterTurn(host.GetWindow()).rect);  // unchanged: nothing to tell
    host.Text("abc");
    auto moved = input.AfterTurn(host.GetWindow());
    ASSERT_TRUE(moved.rect);
    EXPECT_GT(moved.rect->x, first.rect->x);

    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strcpy(e.edit.text, "xy");
    input.Handle(e, host.GetWindow());
    // The field gives up focus with "xy" still being composed, so the composition must be cleared,
    // and with no field focused there is no caret to report.
    field->ResignFirstResponder();
    auto after = input.AfterTurn(host.GetWindow());
    EXPECT_TRUE(after.clearComposition);
    EXPECT_FALSE(after.rect);
}

}  // namespace
