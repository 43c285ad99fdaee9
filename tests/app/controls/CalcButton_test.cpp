/*
 * Drives calculator keys in a headless host and checks the feedback of a tap, the raised and
 * pressed looks, and how corners, shadows, fonts and symbols follow from a key's size and the
 * shared layout. The touch tests use a ready keypad with three keys and read back the actions,
 * sounds and impacts recorded during the touches. The drawing tests render the window and compare
 * brightness at chosen points. Where a test builds its own keys, options such as isScience and
 * fixedFontSize are set before Setup, and the key gets its size afterwards.
 */
#include "app/controls/CalcButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ScopedLocale.h"
#include "tests/app/controls/KeypadFixture.h"

namespace controls {
namespace {

using testing::KeypadTest;
using Style = media::ImpactStyle;

// Weighted brightness of a colour, ignoring alpha. The weights add up to 1, so black gives 0,
// white gives 1 and a grey gives its own level; the tolerances in the tests below are on that
// scale.
double Luma(const gfx::Color& c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

// A keypad of 4 columns and 5 rows with one plain key and two emphasised ones, which differ in
// their sound and haptic events. The tests tap at key centres and read pixels straight away, so
// the constructor lets the layout settle first.
class CalcButtonTest : public KeypadTest {
  protected:
    CalcButtonTest() {
        pad = AddKeypad({100, 100, 300, 400}, 4, 5, "BASE");
        seven = AddKey(*pad, "7", "_7", 0, 2);
        equals = AddKey(*pad, "=", "=", 3, 0);
        equals->soundEvent = SoundManager::SoundEvent::kEquals;
        equals->hapEvent = AppHaptics::HapticEvent::kImportant;
        ac = AddKey(*pad, "AC", "AC", 0, 4);
        ac->soundEvent = SoundManager::SoundEvent::kAc;
        ac->hapEvent = AppHaptics::HapticEvent::kFadeout;
        Settle(8);
    }

    // Reduces the recorded impacts to time and style, so one comparison covers their number, order
    // and moment. The times are compared exactly, without a tolerance.
    std::vector<std::pair<double, Style>> Impacts() {
        std::vector<std::pair<double, Style>> out;
        for (auto& e : host.Haptics().Impacts()) out.emplace_back(e.time, e.style);
        return out;
    }
    std::vector<std::string> SoundNames() {
        std::vector<std::string> out;
        for (auto& p : host.Sounds().Plays()) out.push_back(p.name);
        return out;
    }
    // Renders the window anew on each call, so the colour reflects the state at that moment and
    // not an earlier picture. The coordinates are cut down to whole pixels.
    gfx::Color Pixel(double x, double y) {
        auto bitmap = host.Render();
        return bitmap->PixelAt(static_cast<int>(x), static_cast<int>(y));
    }

    std::shared_ptr<KeyboardView> pad;
    std::shared_ptr<CalcButton> seven, equals, ac;
};

// The recorded action carries the number of sounds and haptics at the time it ran. Zero for both
// shows that the action came before the feedback, which is then found complete after the tap.
TEST_F(CalcButtonTest, TapRunsTheKeyActionThenSoundThenHaptic) {
    double t0 = host.Now();
    host.Tap(CentreOf(*seven));
    EXPECT_EQ(actions, (std::vector<std::string>{"_7 sounds=0 haptics=0"}));
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"classic_click.wav"}));
    EXPECT_EQ(Impacts(), (std::vector<std::pair<double, Style>>{{t0, Style::kLight}}));
}

// One tap on "=" gives two light impacts 0.15 s apart. The second tap, 0.05 s later, adds its own
// pair at 0.05 and 0.20 without cancelling the first tap's pending impact at 0.15, so four arrive
// in time order. "AC" follows its light impact with a heavy one.
TEST_F(CalcButtonTest, PatternsOfTheEmphasisedKeys) {
    double t0 = host.Now();
    host.Tap(CentreOf(*equals));
    host.Advance(0.05);
    host.Tap(CentreOf(*equals));  // a second tap within 0.15 s
    host.Advance(0.5);
    EXPECT_EQ(Impacts(), (std::vector<std::pair<double, Style>>{{t0, Style::kLight},
                                                                {t0 + 0.05, Style::kLight},
                                                                {t0 + 0.15, Style::kLight},
                                                                {t0 + 0.2, Style::kLight}}));
    host.Haptics().Clear();
    double t1 = host.Now();
    host.Tap(CentreOf(*ac));
    host.Advance(0.5);
    EXPECT_EQ(Impacts(), (std::vector<std::pair<double, Style>>{{t1, Style::kLight},
                                                                {t1 + 0.15, Style::kHeavy}}));
    // Only the haptics were cleared in between, so the list still holds the sounds of all three
    // taps: one per tap, even where the haptic pattern has two impacts.
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"classic_equals.wav", "classic_equals.wav",
                                                      "classic_ac.wav"}));
}

// The switch silences the haptics that come from a key, while the key's action still runs. An
// impact asked for directly is played even with the switch off.
TEST_F(CalcButtonTest, DisabledHapticsSilenceKeysButNotDirectImpacts) {
    screen.haptics.Enabled = false;
    host.Tap(CentreOf(*equals));
    host.Advance(0.5);
    EXPECT_TRUE(host.Haptics().Impacts().empty());
    EXPECT_EQ(actions.size(), 1u);
    screen.haptics.PlayImpact(AppHaptics::HapticEvent::kBasic);
    EXPECT_EQ(host.Haptics().Impacts().size(), 1u);
}

TEST_F(CalcButtonTest, TapEndsEditingAndRunsTheCustomClosureLast) {
    std::vector<std::string> order;
    // The closure notes how many impacts exist when it is called. A count of 1 means the tap's
    // haptic had already been given, so the closure ran after it.
    seven->onClickCustom = [&](CalcButton& k) {
        order.push_back("custom " + k.calcOperation +
                        " haptics=" + std::to_string(host.Haptics().Impacts().size()));
    };
    host.Tap(CentreOf(*seven));
    EXPECT_EQ(order, (std::vector<std::string>{"custom _7 haptics=1"}));
    // The menu opening gives the feedback, not the closure.
    seven->SendActions(ui::kMenuActionTriggered);
    EXPECT_EQ(order.size(), 1u);
    // The totals include the earlier tap: one impact and one sound from it, and one of each from
    // the menu action.
    EXPECT_EQ(host.Haptics().Impacts().size(), 2u);
    EXPECT_EQ(host.Sounds().Plays().size(), 2u);
}

// A raised key casts a shadow outside its lower right edge and has an even face. A pressed key
// loses that outer shadow and is darker inside its upper edge instead. Each state is judged by
// brightness at the same three points, relative to the background or to the face.
TEST_F(CalcButtonTest, RaisedAndPressedLooks) {
    gfx::Rect f = seven->ConvertRectTo(seven->Bounds(), nullptr);
    gfx::Color bkg = ResolvedForMainWindow(ThemeColor("AppBkg"));
    // Beside the right edge's lower part, below the rounded corner.
    auto outsideLowerRight = [&] { return Pixel(f.MaxX() + 1, f.MaxY() - 16); };
    auto insideUpperLeft = [&] { return Pixel(f.X() + f.Width() / 4, f.Y() + 2); };
    auto centre = [&] { return Pixel(f.MidX() - 20, f.MidY() + 20); };  // away from the title
    double raisedShadow = Luma(outsideLowerRight());
    EXPECT_LT(raisedShadow, Luma(bkg) - 0.03);
    EXPECT_NEAR(Luma(insideUpperLeft()), Luma(centre()), 0.02);

    double raisedSize = seven->TitleLabel()->Font().PointSize();
    host.TouchDown(f.Center());
    // The looks are read 0.16 s after the touch goes down or up, not at once, so the change of
    // state has time to finish. Pressing also shrinks the title to 85% of its raised size, and
    // releasing brings it back.
    host.Advance(0.16);
    EXPECT_NEAR(Luma(outsideLowerRight()), Luma(bkg), 0.02);
    EXPECT_LT(Luma(insideUpperLeft()), Luma(centre()) - 0.05);
    EXPECT_NEAR(seven->TitleLabel()->Font().PointSize(), raisedSize * 0.85, 1e-9);

    host.TouchUp(f.Center());
    host.Advance(0.16);
    EXPECT_NEAR(Luma(outsideLowerRight()), raisedShadow, 0.01);
    EXPECT_NEAR(seven->TitleLabel()->Font().PointSize(), raisedSize, 1e-9);
}

TEST_F(CalcButtonTest, StayPressedKeyReleasesOnlyWithPermission) {
    // With this flag set, a request to drop the highlight is ignored unless canRelease is true. A
    // release that goes through sets canRelease back to false, so every further release needs a
    // new permission.
    seven->manualButtonRelease = true;
    gfx::Point c = CentreOf(*seven);
    host.Tap(c);
    EXPECT_TRUE(seven->IsHighlighted());  // touch up leaves it pressed
    EXPECT_EQ(actions.size(), 1u);
    seven->SetHighlighted(false);
    EXPECT_TRUE(seven->IsHighlighted());  // no permission yet
    seven->canRelease = true;
    seven->SetHighlighted(false);
    EXPECT_FALSE(seven->IsHighlighted());
    EXPECT_FALSE(seven->canRelease);
    seven->SetHighlighted(true);
    seven->SetHighlighted(false);  // the permission was for one release
    EXPECT_TRUE(seven->IsHighlighted());
}

TEST_F(CalcButtonTest, StayPressedKeyIsReleasedWhenTheTouchIsLost) {
    struct Case {
        const char* what;
        bool cancel;
    };
    for (const Case& c : {Case{"touch up outside", false}, Case{"touch cancelled", true}}) {
        seven->manualButtonRelease = true;
        // Permission is given here only to start the pass from a released key. The touch that
        // follows must end with the key released again, although the test grants nothing more
        // after the press.
        seven->canRelease = true;
        seven->SetHighlighted(false);
        actions.clear();
        gfx::Point p = CentreOf(*seven);
        host.TouchDown(p);
        EXPECT_TRUE(seven->IsHighlighted()) << c.what;
        if (c.cancel) {
            host.TouchCancel();
        } else {
            // The pad is 300 wide, so moving that far to the right leaves it altogether, and the
            // touch cannot end on another key.
            host.TouchMove({p.x + 300, p.y + 300});
            host.TouchUp({p.x + 300, p.y + 300});
        }
        EXPECT_FALSE(seven->IsHighlighted()) << c.what;
        EXPECT_FALSE(seven->canRelease) << c.what;
        EXPECT_TRUE(actions.empty()) << c.what;
    }
}

// The radius is a fifth of the width, or a quarter on science keys: 60 gives 12 or 15. It is
// rounded, halves upwards, so a width of 62.5 gives 12.5 and then 13. A manual radius replaces
// this, is rounded the same way (12.4 to 12, 12.5 to 13) and is limited to half the shorter side:
// 1000 on a 40 by 80 key becomes 20.
TEST_F(KeypadTest, Geometry) {
    struct Case {
        double w, h;
        bool science;
        std::optional<float> manual;
        double radius;
    };
    const std::vector<Case> cases = {
        {60, 60, false, std::nullopt, 12}, {60, 60, true, std::nullopt, 15},
        {40, 80, false, 1000.0f, 20},      {40, 80, false, 12.4f, 12},
        {40, 80, false, 12.5f, 13},        {62.5, 40, false, std::nullopt, 13},
    };
    for (const Case& c : cases) {
        auto key = CalcButton::Make(*root, "1", 0, "", "", false, "");
        key->isScience = c.science;
        key->manualCornerRadius = c.manual;
        // The frame is set by hand below, so it must not be governed by constraints.
        key->SetTranslatesAutoresizingMaskIntoConstraints(true);
        key->Setup();
        key->SetFrame({0, 0, c.w, c.h});
        // Radius and shadows depend on the size, so the layout is forced before they are read.
        key->LayoutIfNeeded();
        EXPECT_EQ(key->CornerRadius(), c.radius) << c.w << "x" << c.h;
        EXPECT_EQ(key->GetLayer().CornerRadius(), c.radius);
        // The outer shadows grow with the key's width, and the light one mirrors the dark one: a
        // width of 60 gives offsets of 3 and -3. The inner shadows keep an offset of 6 and a blur
        // of 3 at every size in the table.
        EXPECT_EQ(key->outerShadowDark->ShadowOffset(), (gfx::Point{c.w / 20, c.w / 20}));
        EXPECT_EQ(key->outerShadowLight->ShadowOffset(), (gfx::Point{-c.w / 20, -c.w / 20}));
        EXPECT_DOUBLE_EQ(key->outerShadowDark->ShadowRadius(), c.w / 22.75);
        EXPECT_EQ(key->innerShadowDark->ShadowOffset(), (gfx::Point{6, 6}));
        EXPECT_EQ(key->innerShadowLight->ShadowOffset(), (gfx::Point{-6, -6}));
        EXPECT_DOUBLE_EQ(key->innerShadowDark->ShadowRadius(), 3);
        key->RemoveFromSuperview();
    }
}

TEST_F(KeypadTest, LayersStackBackToFront) {
    auto key = CalcButton::Make(*root, "1", 0, "", "", false, "");
    key->Setup();
    const auto& layers = key->GetLayer().Sublayers();
    // Stops the test here if layers are missing, since the indexing below would otherwise run past
    // the end.
    ASSERT_GE(layers.size(), 7u);
    EXPECT_EQ(layers[0], key->outerShadowLight);
    EXPECT_EQ(layers[1], key->outerShadowDark);
    EXPECT_EQ(layers[2], key->shapeLayer);
    EXPECT_EQ(layers[3], key->innerShadowLight);
    EXPECT_EQ(layers[4], key->innerShadowDark);
    // The inner shadows lie in front of the face, so they have to be clipped to the key. In the
    // raised state they are present but fully transparent, while the outer ones are fully opaque.
    EXPECT_TRUE(key->innerShadowDark->MasksToBounds());
    EXPECT_TRUE(key->innerShadowDark->Mask());
    EXPECT_EQ(key->innerShadowDark->ShadowOpacity(), 0);
    EXPECT_EQ(key->outerShadowDark->ShadowOpacity(), 1);
}

TEST_F(KeypadTest, MenuAttachmentAndDecimalTitles) {
    auto key = CalcButton::Make(*root, "x", 0, "", "", false, "");
    key->SetTranslatesAutoresizingMaskIntoConstraints(true);
    key->Setup();
    key->SetFrame({0, 0, 80, 50});
    key->menuPosition = CalcButton::Position::kBelow;
    // The menu attaches 10 points clear of the key: at 50 + 10 = 60 when below and at -10 when
    // above. The default position leaves the choice to the base button.
    EXPECT_EQ(key->MenuAttachmentPoint(), (gfx::Point{0, 60}));
    key->menuPosition = CalcButton::Position::kAbove;
    EXPECT_EQ(key->MenuAttachmentPoint(), (gfx::Point{0, -10}));
    key->menuPosition = CalcButton::Position::kDef;
    EXPECT_EQ(key->MenuAttachmentPoint(), key->ui::Button::MenuAttachmentPoint());

    // Only the numeric category changes. German writes the decimal separator as a comma, so the
    // key made with 1 shows "," in place of the "." it was given. The key made with 2 shows "."
    // instead of "x", and with 0 the title stays as passed.
    core::ScopedLocale de("de_DE.UTF-8", LC_NUMERIC);
    EXPECT_EQ(CalcButton::Make(*root, ".", 1, "", "", false, "")->CurrentTitle(), ",");
    EXPECT_EQ(CalcButton::Make(*root, "x", 2, "", "", false, "")->CurrentTitle(), ".");
    EXPECT_EQ(CalcButton::Make(*root, "x", 0, "", "", false, "")->CurrentTitle(), "x");
}

}  // namespace
}  // namespace controls

namespace controls {
namespace {

// Keys of a low keypad under three layouts: phone, tablet, tablet with the side tape and the
// scientific keypad (where half the key height limits the title).
TEST_F(KeypadTest, TitlesFitTheSharedFontsAndTheKeyHeight) {
    auto pad = AddKeypad({0, 0, 600, 150}, 4, 5, "BASE");
    std::vector<std::shared_ptr<CalcButton>> keys;
    for (int c = 0; c < 4; ++c) {
        auto key = CalcButton::Make(*pad, "8", 0, "", "", false, "_8");
        // Columns 1 and 3 are science keys and column 3 also scales its font, so one row covers
        // the basic font, the science font and a science font with a multiplier.
        key->isScience = c % 2 == 1;
        if (c == 3) key->fontSizeMultiplier = 0.8f;
        pad->Place(*key, c, 0);
        key->Setup();
        keys.push_back(key);
    }
    Settle(8);
    struct Case {
        const char *size, *varTape, *varCalc;
        bool limited;
    };
    for (const Case& c :
         {Case{"iphone", "above", "noScience", false}, Case{"ipad", "above", "noScience", false},
          Case{"ipad", "aside", "withScience", true}}) {
        // The layout target is shared state. The properties are set first and applied, then the
        // font sizes are recomputed from them, and the turn lets the keys take up the new sizes
        // before they are measured.
        auto& t = *layout::Layout::Target();
        t.Set(layout::LProp::kSize, c.size);
        t.Set(layout::LProp::kVarTape, c.varTape);
        t.Set(layout::LProp::kVarCalc, c.varCalc);
        layout::Layout::Apply();
        layout::Sizing::Recompute({1024, 768});
        host.RunTurn();
        for (auto& key : keys) {
            double font =
                (key->isScience ? layout::Sizing::FontScience() : layout::Sizing::FontBasic())
                    .PointSize() *
                key->fontSizeMultiplier;
            // The multiplier is applied before the limit. Five rows in 150 points leave a key at
            // most 30 high, so its title is held to 15 at most in the limited layout. The 1000
            // simply stands for no limit.
            double limit = c.limited ? key->Bounds().Height() / 2 : 1000;
            EXPECT_NEAR(key->TitleLabel()->Font().PointSize(), std::min(font, limit), 1e-4)
                << c.size << " " << c.varTape << " " << c.varCalc;
        }
    }
    // Another notification with the same sizes changes no font and lays nothing out.
    int layouts = 0;
    // The counter is attached only now, so the layouts caused by the three cases above are not
    // counted.
    for (auto& key : keys) key->onLayouted = [&](CalcButton&) { ++layouts; };
    auto before = keys[0]->TitleLabel()->Font();
    core::NotificationCenter::Default().Post("DisplaySizeChanged");
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(keys[0]->TitleLabel()->Font(), before);
}

// The size is capped at 0.7 of the key's side. At 24 the cap is 16.8, which is below both the
// raised 20 and the pressed 20 * 0.85 = 17, so pressing changes nothing. At 40 the cap is 28, and
// the sizes are 20 and 17.
TEST_F(KeypadTest, FixedFontSizeIsCappedByTheKeySize) {
    struct Case {
        double side;
        double raised, pressed;
    };
    for (const Case& c : {Case{24, 16.8, 16.8}, Case{40, 20, 17}}) {
        auto key = CalcButton::Make(*root, "x", 0, "", "", false, "");
        key->fixedFontSize = 20;
        key->SetTranslatesAutoresizingMaskIntoConstraints(true);
        key->Setup();
        key->SetFrame({10, 10, c.side, c.side});
        key->LayoutIfNeeded();
        EXPECT_NEAR(key->TitleLabel()->Font().PointSize(), c.raised, 1e-9) << c.side;
        key->SetHighlighted(true);
        EXPECT_NEAR(key->TitleLabel()->Font().PointSize(), c.pressed, 1e-9) << c.side;
        key->SetHighlighted(false);
        EXPECT_NEAR(key->TitleLabel()->Font().PointSize(), c.raised, 1e-9) << c.side;
        key->RemoveFromSuperview();
    }
}

// How many pixel rows of the key's middle hold title ink: pixels far from the face colour.
int InkRows(const gfx::Bitmap& bitmap, const ui::View& key, double scale) {
    // The rectangle is in window points and is scaled to pixels. A fifth of the width on each side
    // and 4 points at top and bottom are left out, so that the edges and their shadows are not
    // taken for ink.
    gfx::Rect r = key.ConvertRectTo(key.Bounds(), nullptr);
    const int x0 = int((r.X() + r.Width() * 0.2) * scale),
              x1 = int((r.MaxX() - r.Width() * 0.2) * scale);
    const int y0 = int((r.Y() + 4) * scale), y1 = int((r.MaxY() - 4) * scale);
    // The face colour is sampled at the left end of the scanned strip, halfway up, so the title
    // must not reach that far.
    const double face = Luma(bitmap.PixelAt(x0, (y0 + y1) / 2));
    int top = -1, bottom = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (std::abs(Luma(bitmap.PixelAt(x, y)) - face) > 0.2) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    // The result is the span from the first to the last row with ink, both included, and gaps
    // within it count too: ink in rows 10 and 20 only gives 11. A key without ink gives 0.
    return top < 0 ? 0 : bottom - top + 1;
}

// Symbol titles stand as high as the capitals of the text titles beside them.
TEST_F(KeypadTest, SymbolTitlesMatchTheCapHeightOfTextTitles) {
    auto pad = AddKeypad({0, 0, 600, 160}, 5, 2, "SCI");
    struct Row {
        bool science;
        const char* text;
        std::vector<const char*> symbols;
    };
    // Each row pairs a text key with the symbol keys placed beside it, all of the same kind, so
    // they share one font size.
    const Row rows[] = {{true, "EE", {"inverse", "x.squareroot", "cuberoot", "yroot"}},
                        {false, "AC", {"plus.slash.minus"}}};
    std::vector<std::pair<std::shared_ptr<CalcButton>, std::vector<std::shared_ptr<CalcButton>>>>
        made;
    for (int r = 0; r < 2; ++r) {
        auto make = [&](const std::string& title, const std::string& symbol, int column) {
            auto key = CalcButton::Make(*pad, title, 0, symbol, "", false, "");
            key->isScience = rows[r].science;
            pad->Place(*key, column, r);
            key->Setup();
            return key;
        };
        made.push_back({make(rows[r].text, "", 0), {}});
        int column = 1;
        for (const char* symbol : rows[r].symbols)
            made.back().second.push_back(make("", symbol, column++));
    }
    Settle(8);
    auto bitmap = host.Render();
    // Pixels per point of the rendered window, needed because key frames are in points and the
    // scan is in pixels.
    const double scale = bitmap->PixelWidth() / host.GetWindow().Bounds().Width();
    for (const auto& [text, symbols] : made) {
        const int cap = InkRows(*bitmap, *text, scale);
        // A cap height of 0 would make both bounds below meaningless, and a very small one would
        // let a single pixel row decide the result. For a cap of 20 rows, a symbol may cover 18 to
        // 27.
        ASSERT_GT(cap, 8) << text->CurrentTitle();
        for (const auto& key : symbols) {
            const int ink = InkRows(*bitmap, *key, scale);
            EXPECT_GE(ink, 0.9 * cap)
                << text->CurrentTitle() << " beside " << key->symbol->Image()->Name();
            EXPECT_LE(ink, 1.35 * cap)
                << text->CurrentTitle() << " beside " << key->symbol->Image()->Name();
        }
    }
}

// The 1/x key's symbol reads "1/x" at every key size: under the slash two strokes cross, with
// clear face above and below the crossing (no bar, no stem as in "±").
TEST_F(KeypadTest, TheInverseSymbolsDenominatorIsAnX) {
    // A phone's, a tablet's and a large window's science keys.
    for (const gfx::Rect frame :
         {gfx::Rect{0, 0, 260, 60}, gfx::Rect{0, 100, 440, 100}, gfx::Rect{0, 220, 800, 160}}) {
        // The pads of earlier passes stay in the window, so each has its own place and its own
        // name, made from its width.
        auto pad = AddKeypad(frame, 5, 2, "SCI" + std::to_string(int(frame.Width())));
        auto key = CalcButton::Make(*pad, "", 0, "inverse", "", false, "");
        key->isScience = true;
        pad->Place(*key, 2, 0);
        key->Setup();
        Settle(8);
        auto bitmap = host.Render();
        const double scale = bitmap->PixelWidth() / host.GetWindow().Bounds().Width();
        ASSERT_TRUE(key->symbol);
        const gfx::Rect image =
            key->symbol->ConvertRectTo(key->symbol->ImageRect(), &host.GetWindow());
        SCOPED_TRACE("symbol of " + std::to_string(image.Width()) + " pt at scale " +
                     std::to_string(scale));
        // A point of the symbol's 24-unit drawing, as drawn.
        auto luma = [&](double u, double v) {
            // Maps drawing units to the image's place in the window and then to pixels; 12 is the
            // middle of the image. The same points can thus be tested at every key size.
            return Luma(bitmap->PixelAt(int((image.X() + u / 24 * image.Width()) * scale),
                                        int((image.Y() + v / 24 * image.Height()) * scale)));
        };
        const gfx::Rect keyFrame = key->ConvertRectTo(key->Bounds(), &host.GetWindow());
        const double face = Luma(bitmap->PixelAt(
            int((keyFrame.X() + keyFrame.Width() * 0.15) * scale), int(keyFrame.MidY() * scale)));
        // The two thresholds leave a gap: a half-covered pixel that differs from the face by 0.15
        // counts neither as ink nor as clear, so a blurred stroke fails either check.
        auto ink = [&](double u, double v) { return std::abs(luma(u, v) - face) > 0.2; };
        auto clear = [&](double u, double v) { return std::abs(luma(u, v) - face) < 0.1; };
        // This point is the middle of the four ends tested next: 17.25 lies halfway between 14.5
        // and 20, and 17.5 halfway between 14.5 and 20.5.
        EXPECT_TRUE(ink(17.25, 17.5));  // the crossing
        for (auto [u, v] : {std::pair{14.5, 14.5}, {20, 14.5}, {14.5, 20.5}, {20, 20.5}})
            EXPECT_TRUE(ink(u, v)) << u << "," << v;  // the four ends
        for (auto [u, v] : {std::pair{17.25, 14.5}, {17.25, 20.5}})
            EXPECT_TRUE(clear(u, v)) << u << "," << v;  // above and below the crossing
    }
}

TEST_F(KeypadTest, SymbolsReplaceTheTitle) {
    auto key = CalcButton::Make(*root, "C", 0, "clear", "", false, "C");
    key->SetTranslatesAutoresizingMaskIntoConstraints(true);
    key->Setup();
    key->SetFrame({10, 10, 60, 60});
    key->LayoutIfNeeded();
    ASSERT_TRUE(key->symbol);
    // The title label is hidden and transparent but keeps its font, because the symbol takes its
    // point size from it.
    EXPECT_TRUE(key->TitleLabel()->IsHidden());
    EXPECT_EQ(key->TitleLabel()->GetLayer().Opacity(), 0);
    EXPECT_EQ(key->symbol->PreferredSymbolConfiguration()->pointSize,
              key->TitleLabel()->Font().PointSize());
    auto image = key->symbol->Image();
    key->SetSymbol("delete.left", false, true);
    EXPECT_NE(key->symbol->Image(), image);

    int warnings = 0;
    // Counts the warnings logged while the key is made. The sink refers to a local counter, so the
    // old sink is put back straight afterwards.
    auto old = core::Log::SetSink(
        [&](core::Log::Level l, std::string_view) { warnings += l == core::Log::Level::kWarning; });
    auto titled = CalcButton::Make(*root, "T", 0, "no-such-symbol", "", false, "");
    core::Log::SetSink(old);
    // An unknown symbol name is not fatal: it logs one warning, creates no symbol view and leaves
    // the text title in use.
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(titled->symbol);
    EXPECT_EQ(titled->CurrentTitle(), "T");
}

}  // namespace
}  // namespace controls
