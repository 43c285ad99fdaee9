/*
 * Lays out a sampler of text, keys, symbols and colours on a single view. Labels stack up on the
 * left by a running y, while on the right each block takes its top from the one above it.
 * Everything is made once in LoadView with fixed frames. After that only the keys are touched:
 * Recolor finds them among the root's subviews and makes them read the current style again, at the
 * end of loading and on each trait change.
 */
#include "tools/ui-gallery/GalleryController.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Bundle.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tools/ui-gallery/GalleryKey.h"

namespace {

// The faint grey background makes the label's frame visible, so alignment, shrinking and
// truncation can be judged against its edges. The parent keeps the label; the returned pointer is
// for setting further options.
std::shared_ptr<ui::Label> AddLabel(ui::View& parent, const std::string& text, gfx::Font font,
                                    gfx::Rect frame) {
    auto l = std::make_shared<ui::Label>(text);
    l->SetFont(font);
    l->SetFrame(frame);
    l->SetTextColor(ui::Color::NamedOrMagenta("Gallery/ButtonText"));
    l->SetBackgroundColor(ui::Color::White(0.5, 0.12));
    parent.AddSubview(l);
    return l;
}

}  // namespace

void GalleryController::LoadView() {
    auto root = std::make_shared<ui::View>();
    root->SetBackgroundColor(ui::Color::NamedOrMagenta("Gallery/Background"));
    SetView(root);
    ui::View& v = *root;
    const double x = 20, w = 340;
    double y = 20;
    // Hands out the next row and moves y past it with a gap of 8: the first call returns {20, 20,
    // 340, 24} and leaves y at 52. Each call uses up a row, so the order of the calls is the order
    // on screen.
    auto row = [&](double h) {
        gfx::Rect r{x, y, w, h};
        y += h + 8;
        return r;
    };
    using W = gfx::Font::Weight;
    AddLabel(v, "Regular 17 — Inter", gfx::Font::System(17), row(24));
    AddLabel(v, "Medium 20 0123456789", gfx::Font::System(20, W::kMedium), row(28));
    AddLabel(v, "Bold 22 ×÷−+=", gfx::Font::BoldSystem(22), row(30));
    AddLabel(v, "tnum 1111 / 8888", gfx::Font::MonospacedDigitSystem(20, W::kMedium), row(28));
    AddLabel(v, "ss01 ss02 case: 1(4)7 a-b",
             gfx::Font::System(20).WithFeatures({"ss01", "ss02", "case"}), row(28));
    AddLabel(v, "Mono 17 0123456789", gfx::Font::Monospaced(17), row(24));

    auto right = AddLabel(v, "right aligned", gfx::Font::System(17), row(24));
    right->SetAlignment(ui::TextAlignment::kRight);
    auto centre = AddLabel(v, "centred", gfx::Font::System(17), row(24));
    centre->SetAlignment(ui::TextAlignment::kCenter);

    auto shrink = AddLabel(v, "1234567890.123456789", gfx::Font::System(48, W::kMedium), row(56));
    shrink->SetAdjustsFontSizeToFitWidth(true);
    // The text may shrink to 0.4 of its font size, here from 48 down to 19.2 points.
    shrink->SetMinimumScaleFactor(0.4);
    shrink->SetAlignment(ui::TextAlignment::kRight);
    auto middle = AddLabel(v, "123456789012345678901234567890123456789",
                           gfx::Font::System(40, W::kMedium), row(48));
    middle->SetAdjustsFontSizeToFitWidth(true);
    middle->SetMinimumScaleFactor(0.4);
    // Takes effect only if the 39 digits still do not fit at the smallest size, 40 * 0.4 = 16
    // points. Both ends of the number then stay readable.
    middle->SetLineBreakMode(ui::LineBreakMode::kTruncateMiddle);
    AddLabel(v, "Tail truncation of a long line of text here", gfx::Font::System(20), row(28));
    auto multi =
        AddLabel(v, "Several lines: this label wraps its text onto as many lines as it needs.",
                 gfx::Font::Preferred(gfx::Font::TextStyle::kFootnote), row(52));
    // Zero removes the limit on the number of lines.
    multi->SetNumberOfLines(0);

    gfx::AttributedString dashes("------------");
    gfx::AttributedString::Attributes kern;
    kern.kern = -2;
    // Covers 11 of the 12 dashes. Kerning changes the space after a character, and the last dash
    // has no neighbour to be drawn closer to.
    dashes.SetAttributes(0, dashes.Length() - 1, kern);
    AddLabel(v, "", gfx::Font::System(20), row(28))->SetAttributedText(dashes);

    gfx::AttributedString rich("Tap ");
    gfx::AttributedString::Attributes accent;
    // The light variant is picked here, once, so the word keeps this colour in dark appearance
    // too.
    accent.color = ui::Color::NamedOrMagenta("Gallery/Accent").Light();
    accent.font = gfx::Font::BoldSystem(20);
    rich.Append("here", accent);
    rich.Append(" ");
    gfx::TextAttachment att;
    att.image = ui::ImageCatalog::SystemSymbol("arrow.right.circle.fill");
    att.bounds = {0, -15, 15, 15};
    rich.Append(gfx::AttributedString::WithAttachment(att));
    rich.Append(" to go on");
    AddLabel(v, "", gfx::Font::System(20), row(28))->SetAttributedText(rich);

    // Keys: raised, pressed, and with symbols.
    double kx = 400, ky = 20, ks = 80, gap = 24;
    const char* titles[] = {"7", "8", "9", "÷", "AC", "="};
    for (int i = 0; i < 6; ++i) {
        auto key = ui::View::Make<GalleryKey>();
        key->SetTitle(std::string(titles[i]));
        // Three keys to a row at a step of 80 + 24 = 104. Key 4, "AC", falls in column 1, row 1,
        // at x = 504, y = 124; the integer division i / 3 gives the row.
        key->SetFrame({kx + (i % 3) * (ks + gap), ky + (i / 3) * (ks + gap), ks, ks});
        key->SetAccessibilityIdentifier(std::string("key ") + titles[i]);
        v.AddSubview(key);
        if (i >= 3) key->SetHighlighted(true);  // the pressed look
    }
    const char* symbolKeys[] = {"delete.left", "plus.slash.minus", "x.squareroot"};
    for (int i = 0; i < 3; ++i) {
        auto key = ui::View::Make<GalleryKey>();
        key->SetImage(ui::ImageCatalog::SystemSymbol(symbolKeys[i], ui::SymbolConfiguration{32}));
        key->SetFrame({kx + i * (ks + gap), ky + 2 * (ks + gap), ks, ks});
        v.AddSubview(key);
    }

    // Every symbol, tinted.
    std::vector<std::string> names;
    // With an error code, failing to open the directory gives an empty range instead of an
    // exception. The names then stay empty and no symbols are added, as when there is no resource
    // directory.
    std::error_code ec;
    if (auto dir = core::Bundle::ResourceDir())
        for (auto& e : std::filesystem::directory_iterator(*dir / "symbols", ec))
            if (e.path().extension() == ".svg") names.push_back(e.path().stem().string());
    // Directory order is unspecified; sorting gives each symbol the same place and tint on every
    // run with the same files.
    std::sort(names.begin(), names.end());
    double sy = ky + 3 * (ks + gap) + 10;
    for (size_t i = 0; i < names.size(); ++i) {
        auto img = std::make_shared<ui::ImageView>(ui::ImageCatalog::Named("Symbols/" + names[i]));
        // Seven symbols to a row, in cells of 44 that leave 8 between the images. Symbol 8 goes to
        // column 1, row 1, at x = 444 and 44 below sy.
        img->SetFrame({kx + (i % 7) * 44.0, sy + (i / 7) * 44.0, 36, 36});
        img->SetContentMode(ui::ContentMode::kScaleAspectFit);
        img->SetTintColor(i % 2 ? ui::Color::NamedOrMagenta("Gallery/Accent")
                                : ui::Color::NamedOrMagenta("Gallery/ButtonText"));
        v.AddSubview(img);
    }

    // Named colours: each swatch shows the value for the current appearance.
    double cy = sy + 2 * 44 + 16;
    const char* colors[] = {"Gallery/Background",
                            "Gallery/ButtonBkg",
                            "Gallery/ButtonText",
                            "Gallery/ButtonShadowDark",
                            "Gallery/ButtonShadowLight",
                            "Gallery/Accent",
                            "AppTextHl",
                            "Missing/Colour"};
    // The bound has to match the number of names in the array above.
    for (int i = 0; i < 8; ++i) {
        auto sw =
            std::make_shared<ui::View>(gfx::Rect{kx + (i % 4) * 76.0, cy + (i / 4) * 40.0, 68, 32});
        sw->SetBackgroundColor(ui::Color::NamedOrMagenta(colors[i]));
        sw->GetLayer().SetCornerRadius(8);
        sw->GetLayer().SetBorderWidth(1);
        sw->GetLayer().SetBorderColor(gfx::Color::White(0.5, 0.5));
        v.AddSubview(sw);
    }
    // Keys have no layer colours until ApplyColors runs, so this comes after the last key is
    // added.
    Recolor();
}

// Needed for the keys alone, because their layers hold plain colours resolved for one style. It
// looks at direct subviews of the root, so a key nested deeper would keep its old colours.
void GalleryController::Recolor() {
    if (!IsViewLoaded()) return;
    for (auto& s : GetView()->Subviews())
        if (auto key = std::dynamic_pointer_cast<GalleryKey>(s)) key->ApplyColors();
}

void GalleryController::TraitCollectionDidChange(const ui::TraitCollection&) {
    Recolor();
}
