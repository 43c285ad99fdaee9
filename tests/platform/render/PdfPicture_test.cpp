#include "platform/render/PdfPicture.h"

#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <memory>
#include <random>

#include "platform/core/ScopedLocale.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/PdfDocument.h"

namespace gfx {
namespace {

// The page as poppler shows it at `dpi`, on white paper.
poppler::image Shown(const std::string& bytes, double dpi) {
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_TRUE(doc);
    if (!doc) return {};
    EXPECT_EQ(doc->pages(), 1);
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    poppler::page_renderer renderer;
    return renderer.render_page(page.get(), dpi, dpi);
}

// The worst channel difference between two renders of the same size, in 8-bit units.
int WorstDifference(const poppler::image& a, const poppler::image& b) {
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto* p =
            reinterpret_cast<const unsigned char*>(a.const_data()) + y * a.bytes_per_row();
        const auto* q =
            reinterpret_cast<const unsigned char*>(b.const_data()) + y * b.bytes_per_row();
        for (int x = 0; x < std::min(a.width(), b.width()) * 4; ++x)
            worst = std::max(worst, std::abs(p[x] - q[x]));
    }
    return worst;
}

// A picture of several hundred thousand pixels (deflated in several bands): clear paper with
// opaque and translucent shapes of three colours and a seeded scatter of dots.
std::shared_ptr<Bitmap> Picture() {
    auto bitmap = std::make_shared<Bitmap>(600, 900, 4);
    Canvas c(*bitmap);
    c.FillRect({10, 10, 60, 40}, Color::Rgb(200, 30, 40));
    c.FillRect({40, 30, 60, 80}, Color::Rgb(0, 90, 200, 0.5));
    c.FillRect({0, 150, 150, 20}, Color::Rgb(0, 0, 0, 0.8));
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 300; ++i)
        c.FillRect({u(rng) * 145, u(rng) * 220, 1.3, 0.7},
                   Color::Rgb(0, 120, 0, 0.2 + 0.8 * u(rng)));
    return bitmap;
}

TEST(PdfPicture, ShowsThePictureAsCairosPdfSurfaceDoes) {
    const Size page{595.2, 841.8};
    const Rect where{40, 60, 300, 450};
    auto picture = Picture();
    auto ours = PdfPicture::Write(page, picture.get(), where);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->rfind("%PDF-", 0), 0u);
    EXPECT_NE(ours->find("/MediaBox [ 0 0 595.2 841.8 ]"), std::string::npos);
    EXPECT_NE(ours->find("/SMask"), std::string::npos);  // the picture's transparency is kept
    PdfDocument pdf;
    Image::FromBitmap(picture)->Draw(pdf.BeginPage(page), where);
    auto cairos = pdf.Finish();
    ASSERT_TRUE(cairos);
    // At the picture's own resolution (4 pixels a point) and at the screen's.
    for (double dpi : {288.0, 72.0}) {
        SCOPED_TRACE(dpi);
        poppler::image a = Shown(*ours, dpi), b = Shown(*cairos, dpi);
        ASSERT_TRUE(a.is_valid() && b.is_valid());
        EXPECT_LE(WorstDifference(a, b), 1);
    }
    // And the colours land where they should: opaque red, blue at half over it, plain paper.
    poppler::image img = Shown(*ours, 72);
    auto at = [&](double x, double y) {  // picture points → page pixels at 72 dpi (BGRA)
        const int px = static_cast<int>(where.MinX() + x * where.Width() / 150);
        const int py = static_cast<int>(where.MinY() + y * where.Height() / 225);
        const auto* p = reinterpret_cast<const unsigned char*>(img.const_data()) +
                        py * img.bytes_per_row() + px * 4;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(at(15, 15), (std::array<int, 3>{200, 30, 40}));
    const auto mixed = at(50, 45);  // blue at half over red
    EXPECT_NEAR(mixed[0], 100, 3);
    EXPECT_NEAR(mixed[2], 120, 3);
    EXPECT_EQ(at(130, 100), (std::array<int, 3>{255, 255, 255}));
}

TEST(PdfPicture, AnOpaquePictureHasNoMaskAndNoPictureABlankPage) {
    Bitmap opaque(300, 200, 1);
    Canvas(opaque).FillRect({0, 0, 300, 200}, Color::Rgb(10, 200, 30));
    auto bytes = PdfPicture::Write({200, 100}, &opaque, {0, 0, 200, 100});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->find("/SMask"), std::string::npos);
    poppler::image shown = Shown(*bytes, 72);
    ASSERT_TRUE(shown.is_valid());
    const auto* p = reinterpret_cast<const unsigned char*>(shown.const_data()) +
                    50 * shown.bytes_per_row() + 100 * 4;
    EXPECT_EQ((std::array<int, 3>{p[2], p[1], p[0]}), (std::array<int, 3>{10, 200, 30}));

    Bitmap empty(0, 0, 1);
    for (const Bitmap* none :
         {static_cast<const Bitmap*>(nullptr), static_cast<const Bitmap*>(&empty)}) {
        auto blank = PdfPicture::Write({200, 100}, none, {0, 0, 200, 100});
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->find("/Image"), std::string::npos);
        EXPECT_TRUE(Shown(*blank, 72).is_valid());
    }
}

TEST(PdfPicture, NumbersUseADotInEveryLocale) {
    core::ScopedLocale german("de_DE.UTF-8");
    Bitmap one(4, 4, 1);
    auto bytes = PdfPicture::Write({595.2, 841.8}, &one, {10.5, 20.25, 30, 40});
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("/MediaBox [ 0 0 595.2 841.8 ]"), std::string::npos);
    EXPECT_NE(bytes->find("30 0 0 -40 10.5 60.25 cm"), std::string::npos);
}

}  // namespace
}  // namespace gfx
