/*
 * Exports tapes as PNG pictures and checks them at two levels. Format facts such as size,
 * resolution and gamma are read from the raw chunks, while margins and drawn text are judged from
 * the decoded pixels. Row heights, the limit on drawn lines and wrapping are tested by comparing
 * pictures of different tapes, which avoids fixing exact heights in the tests.
 */
#include "app/export/ExporterImage.h"

#include "app/export/TapeExport.h"
#include "platform/render/Bitmap.h"
#include "tests/app/export/ExportFixture.h"
#include "tests/platform/render/PngChunks.h"

namespace exports {
namespace {

namespace fs = std::filesystem;
using gfx::testing::BigEndian;
using gfx::testing::PngChunks;
using testing::Type;

class ImageTest : public testing::ExportTest {
  protected:
    std::string Png(const std::string& name) {
        auto path = TapeExport::Export(ExportFormat::kImage, *calc, To(name));
        EXPECT_TRUE(path);
        return path ? Read(*path) : "";
    }
    // IHDR begins with the width in bytes 0 to 3 and the height in bytes 4 to 7, both big-endian.
    static uint32_t Height(const std::string& png) { return BigEndian(PngChunks(png)["IHDR"], 4); }
    // The rectangle is half-open, so column x1 and row y1 are not looked at. Red alone decides,
    // which is enough to tell black text from white paper.
    static bool Dark(const gfx::Bitmap& b, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (b.PixelAt(x, y).r < 0.5) return true;
        return false;
    }
};

TEST_F(ImageTest, OpaqueRgbAt300DpiWithGamma) {
    Keys("_1 _2 plus _3 =");
    const std::string png = Png("t.png");
    auto chunks = PngChunks(png);
    EXPECT_EQ(BigEndian(chunks["IHDR"], 0), 856u);
    EXPECT_EQ(chunks["IHDR"][9], 2);  // colour type RGB
    // PNG gives the resolution per metre when the unit byte, number 8, is 1: 300 / 0.0254 is about
    // 11811.
    EXPECT_EQ(BigEndian(chunks["pHYs"], 0), 11811u);
    EXPECT_EQ(BigEndian(chunks["pHYs"], 4), 11811u);
    EXPECT_EQ(chunks["pHYs"][8], 1);
    // PNG stores gamma times 100000, so this is 0.888.
    EXPECT_EQ(BigEndian(chunks["gAMA"], 0), 88800u);

    auto picture = gfx::Bitmap::ReadPng((home.path() / "t.png").string());
    ASSERT_TRUE(picture);
    const int w = picture->PixelWidth(), h = picture->PixelHeight();
    // The margins are white; the first text row ("Calculation Tape") is drawn.
    EXPECT_FALSE(Dark(*picture, 0, 0, w, 50));
    EXPECT_FALSE(Dark(*picture, 0, 0, 50, h));
    EXPECT_FALSE(Dark(*picture, w - 50, 0, w, h));
    EXPECT_FALSE(Dark(*picture, 0, h - 50, w, h));
    EXPECT_TRUE(Dark(*picture, 50, 50, 300, 80));
}

TEST_F(ImageTest, HeightGrowsByOnePitchPerRow) {
    std::vector<uint32_t> heights;
    for (int rows = 0; rows < 3; ++rows) {
        if (rows > 0) AddLine("", {{std::to_string(rows), Type::kNumber}});
        heights.push_back(Height(Png("t" + std::to_string(rows) + ".png")));
    }
    EXPECT_GT(heights[1], heights[0]);
    // Heights are whole pixels, so a fractional row pitch may make two steps differ by one. The
    // casts to double keep the differences from wrapping as unsigned numbers would.
    EXPECT_NEAR(double(heights[2]) - heights[1], double(heights[1]) - heights[0], 1);
}

TEST_F(ImageTest, OnlyTheLastHundredLinesAreDrawn) {
    for (int i = 1; i <= 150; ++i) AddLine("plus", {{std::to_string(i), Type::kNumber}});
    const std::string all = Png("all.png");
    calc = MakeCalculator();
    // 51 to 150 is exactly a hundred lines, on a new calculator so that nothing earlier is on the
    // tape. The two files must then match byte for byte.
    for (int i = 51; i <= 150; ++i) AddLine("plus", {{std::to_string(i), Type::kNumber}});
    EXPECT_EQ(all, Png("last.png"));
}

TEST_F(ImageTest, ALongTokenWrapsInsideTheBox) {
    AddLine("", {{"1", Type::kNumber}});
    const uint32_t one = Height(Png("one.png"));
    calc = MakeCalculator();
    AddLine("", {{std::string(120, '7'), Type::kOther}});
    Png("long.png");
    auto picture = gfx::Bitmap::ReadPng((home.path() / "long.png").string());
    ASSERT_TRUE(picture);
    EXPECT_GT(static_cast<uint32_t>(picture->PixelHeight()), one + 40);  // more than one row
    EXPECT_FALSE(Dark(*picture, 856 - 50, 0, 856, picture->PixelHeight()));
}

TEST_F(ImageTest, APictureTooTallForABitmapGivesNoFile) {
    for (int i = 0; i < 100; ++i) AddLine("", {{std::string(1000, '9'), Type::kOther}});
    // The export has to report failure and also leave the folder empty, with no partial file
    // behind.
    EXPECT_FALSE(TapeExport::Export(ExportFormat::kImage, *calc, Pinned()));
    EXPECT_TRUE(fs::is_empty(Documents()));
}

}  // namespace
}  // namespace exports
