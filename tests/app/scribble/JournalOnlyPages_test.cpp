// The pad over a store that cannot use the write-ahead log (a file system without shared
// memory): the rollback journal's commit locks the whole file, and the reads a page switch makes
// do not wait for the ink saver's.
#include <gtest/gtest.h>

#include "app/scribble/ScribblePageView.h"
#include "platform/ink/DrawingCodec.h"
#include "tests/app/scribble/InkStore.h"
#include "tests/app/scribble/PagesTestSupport.h"
#include "tests/platform/store/JournalOnlyVfs.h"

namespace scribble {
namespace {

// Made before the store opens.
struct WithoutTheLog {
    store::testing::JournalOnlyVfs vfs;
};

class JournalOnlyPages : protected WithoutTheLog, public testing::PagesTest {
  protected:
    // A finger stroke across the current page's canvas.
    void Draw() {
        auto canvas = strip->CurrentPage->DrawingArea.lock();
        ASSERT_TRUE(canvas);
        gfx::Point a = canvas->ConvertPointTo({100, 100}, nullptr);
        host.TouchDown(a);
        host.Advance(0.02);
        host.TouchMove({a.x + 60, a.y + 40});
        host.TouchUp({a.x + 60, a.y + 40});
        host.RunTurn();
    }
    size_t Shown(const std::shared_ptr<ScribblePageView>& page) {
        auto canvas = page->DrawingArea.lock();
        return canvas ? canvas->Drawing().Strokes().size() : 0;
    }
    size_t Stored(int position) {
        auto bytes = db->PageAt(position)->Drawing();
        auto drawing = bytes ? ink::DrawingCodec::Decode(*bytes) : std::nullopt;
        return drawing ? drawing->Strokes().size() : 0;
    }
};

TEST_F(JournalOnlyPages, APageSwitchDoesNotWaitForTheInkSaversCommit) {
    ASSERT_EQ(container->JournalMode(), "delete");
    MakePages(3);
    auto second = db->PageAt(1);
    second->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(1, 4)));
    ASSERT_TRUE(db->Save());
    MakeStrip();
    ASSERT_EQ(strip->CurrentPage->Position, 0);
    ASSERT_NO_FATAL_FAILURE(Draw());

    // The ink saver's commit holds the file while a pan begins: the neighbours (the placeholder
    // on the left, "Page 1" on the right) are read without waiting, and wait themselves.
    vfs.WatchCommits(true);
    host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
    ASSERT_TRUE(vfs.WaitForCommit()) << "no save off the main thread";
    Down2();
    Move2(-12, 0, 2.0 / 60);
    EXPECT_EQ(vfs.MainThreadSleeps(), 0) << "the main thread waited for the saver's lock";
    EXPECT_EQ(strip->BackupPageR->PgType, ScribblePageView::PageType::kEmpty);
    EXPECT_FALSE(strip->BackupPageR->DrawingArea.lock()) << "nothing to draw on while it loads";

    // Once the commit is done, the next turns show the page as stored.
    vfs.ReleaseCommits();
    ASSERT_TRUE(host.Settle(5));
    Move2(-40, 0, 4.0 / 60);
    EXPECT_EQ(Name(strip->BackupPageR), "Page 1");
    EXPECT_EQ(Shown(strip->BackupPageR), 4u);
    Move2(40, 0, 4.0 / 60);  // the placeholder's name is asked again as it comes in
    EXPECT_EQ(Name(strip->BackupPageL), "New Note 1");
    Up2();
    host.Advance(1);

    Swipe(-0.6 * Width());
    EXPECT_EQ(recorder->switches, 1);
    EXPECT_EQ(strip->CurrentPage->Position, 1);
    EXPECT_EQ(Name(strip->CurrentPage), "Page 1");
    EXPECT_EQ(Shown(strip->CurrentPage), 4u);
    EXPECT_EQ(Stored(0), 1u) << "the saved ink";
    EXPECT_EQ(Stored(1), 4u);
    EXPECT_EQ(vfs.MainThreadSleeps(), 0);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
}  // namespace scribble
