// The page store under damage, as a user meets it at the next start: what the pad shows, what
// the file holds afterwards, and what the start alert is told.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/AtomicFile.h"
#include "platform/core/KeptAside.h"
#include "platform/core/Log.h"
#include "tests/app/scribble/InkStore.h"
#include "tests/platform/core/TempDir.h"

namespace scribble {
namespace {

namespace fs = std::filesystem;
using testing::Note;

constexpr const char* kDrawings = "ScribblePadPage_drawing";

// A file that can't be read yields the text "<missing>", so comparing it with real contents fails
// as an ordinary mismatch instead of throwing.
std::string Bytes(const fs::path& path) {
    return core::AtomicFile::Read(path).value_or("<missing>");
}

std::vector<Note> Whole(
    std::vector<std::pair<int, int>> order) {  // (note number, strokes) by position
    std::vector<Note> out;
    for (size_t i = 0; i < order.size(); ++i) {
        auto [n, strokes] = order[i];
        out.push_back({static_cast<int>(i), n ? "Note " + std::to_string(n) : "<none>", strokes});
    }
    return out;
}

// Each case builds a sound store, damages the file, opens it and compares the pad with the
// expected notes. It then adds a page and opens the store a second time, which shows that the
// repaired state was written and needs no further repair.
TEST(StoreDamage, EveryNoteThatCanBeReadComesBackAndTheUserIsTold) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::vector<Note> notes;  // what the pad shows
        bool keptAside;  // the damaged file moved aside as it was, a fresh one in its place
    } cases[] = {
        {"two pages at one position",
         [](auto& p) {
             // Pages 1 and 2 now share position 0. The tie must leave page 1 first, and the
             // positions must still come out as 0 to 4.
             testing::RunSql(p, "UPDATE ScribblePadPage SET position = 0 WHERE id = 2");
         },
         Whole({{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}), false},
        {"a gap",
         [](auto& p) {
             // Position 9 lies past the others, so note 2 goes last and is expected at 4, with the
             // gap closed.
             testing::RunSql(p, "UPDATE ScribblePadPage SET position = 9 WHERE id = 2");
         },
         Whole({{1, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 3}}), false},
        {"a negative position",
         [](auto& p) {
             testing::RunSql(p, "UPDATE ScribblePadPage SET position = -5 WHERE id = 4");
         },
         Whole({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}), false},
        {"a position as text",
         [](auto& p) {
             // SQLite can hold text in an integer column and sorts it after all numbers, which
             // agrees with note 2 being expected last.
             testing::RunSql(p, "UPDATE ScribblePadPage SET position = 'two' WHERE id = 2");
         },
         Whole({{1, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 3}}), false},
        {"a position of 4,000,000,000",
         [](auto& p) {
             // The value is above the 32-bit signed maximum of 2,147,483,647. Cut to 32 bits it
             // would become -294,967,296 and put note 1 first, whereas it must come last.
             testing::RunSql(p, "UPDATE ScribblePadPage SET position = 4000000000 WHERE id = 1");
         },
         Whole({{2, 3}, {3, 3}, {4, 3}, {5, 3}, {1, 3}}), false},
        {"the drawing table missing",
         [](auto& p) { testing::RunSql(p, "DROP TABLE ScribblePadPage_drawing"); },
         Whole({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}), true},
        // A fresh table would give its first new note the ink of the old note 1.
        {"the page table missing",
         [](auto& p) { testing::RunSql(p, "DROP TABLE ScribblePadPage"); },
         Whole({{0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}}), true},
        {"the drawings' b-tree page zeroed",
         [](auto& p) {
             testing::ZeroPageType(p, testing::TablePages(p, kDrawings, "leaf").front());
         },
         Whole({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}), true},
        {"one drawing's page link broken",
         [](auto& p) {
             const auto size = std::stoull(testing::RunSql(p, "PRAGMA page_size"));
             // SQLite numbers pages from 1, so page n starts at (n - 1) * size. An overflow page
             // opens with the big-endian number of the next page in its chain, and 0xff in the top
             // byte points far beyond the file. Only the first drawing hangs on that chain, so the
             // other four keep their ink.
             testing::PokeByte(p, (testing::FirstRowOverflow(p, kDrawings) - 1) * size, 0xff);
         },
         Whole({{1, 0}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}), true},
        {"the pages' b-tree page zeroed",
         [](auto& p) {
             // The names go with the page rows, but each surviving drawing must still bring back a
             // note, here a nameless one.
             testing::ZeroPageType(p, testing::TablePages(p, "ScribblePadPage", "leaf").front());
         },
         Whole({{0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}}), true},
        {"another program's file",
         [](auto& p) {
             // The store is removed first so that the statements build a new database holding
             // nothing but the foreign table.
             fs::remove(p);
             testing::RunSql(p,
                             "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); "
                             "INSERT INTO notes VALUES (1, 'theirs')");
         },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        const fs::path path = dir.path() / "CalculatorModel.sqlite";
        testing::MakeInkStore(path, 5, 3, 600);  // each drawing on pages of its own, several
        c.damage(path);
        // Taken after the damage and before Open, which may put a fresh file at this path.
        const std::string damaged = Bytes(path);
        // Empties the list, so that an entry counted below can only come from this Open.
        core::KeptAside::Take();
        auto previous = core::Log::SetSink([](core::Log::Level, std::string_view) {});

        std::string error;
        auto container = CalculatorModel::Open(path, &error);
        // Restored before the first assertion, because a failing ASSERT returns from the test and
        // would leave the silent sink installed.
        core::Log::SetSink(previous);
        ASSERT_TRUE(container) << error;
        EXPECT_EQ(testing::Notes(*container), c.notes);
        auto entries = core::KeptAside::Take();
        ASSERT_EQ(entries.size(), c.keptAside ? 1u : 0u);
        ASSERT_EQ(container->Kept().has_value(), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(entries[0].original, path);
            EXPECT_EQ(entries[0].kept, container->Kept()->file);
            EXPECT_EQ(Bytes(entries[0].kept), damaged) << "the kept file is never written into";
            EXPECT_EQ(container->Kept()->rows.at(ScribblePadPage::kEntity),
                      static_cast<int64_t>(c.notes.size()));
            // What the start alert is told came back: names, ink, both.
            int64_t named = 0, inked = 0, both = 0;
            // The expected counts follow from the notes themselves. With one drawing's link
            // broken, named is 5, inked 4 and both 4; with the page table missing, they are 0, 5
            // and 0.
            for (const Note& n : c.notes) {
                named += n.name != "<none>";
                inked += n.strokes > 0;
                both += n.name != "<none>" && n.strokes > 0;
            }
            const auto& holding = container->Kept()->holding.at(ScribblePadPage::kEntity);
            EXPECT_EQ(holding.at(ScribblePadPage::kName), named);
            EXPECT_EQ(holding.at(ScribblePadPage::kDrawing), inked);
            EXPECT_EQ(container->Kept()->whole.at(ScribblePadPage::kEntity), both);
        }

        // Ink drawn now is stored, and every note is there at the next start.
        CalcDatabase db(*container);
        // The note count is the first free position, so the new page lands last and can be found
        // with back() after the restart.
        auto page = db.InsertPage(static_cast<int>(c.notes.size()));
        page->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(9, 1)));
        std::string why;
        ASSERT_TRUE(db.Context().Save(&why)) << why;
        container.reset();
        container = CalculatorModel::Open(path, &error);
        ASSERT_TRUE(container) << error;
        auto again = testing::Notes(*container);
        ASSERT_EQ(again.size(), c.notes.size() + 1);
        EXPECT_EQ(again.back().strokes, 1);
        // With the new page taken off, the rest must equal the first result in order, names and
        // stroke counts.
        again.pop_back();
        EXPECT_EQ(again, c.notes);
        EXPECT_TRUE(core::KeptAside::Take().empty());
    }
}

// A cut file: the notes on what is left come back.
TEST(StoreDamage, ATruncatedStoreGivesBackWhatIsLeft) {
    core::testing::TempDir dir;
    const fs::path path = dir.path() / "CalculatorModel.sqlite";
    testing::MakeInkStore(path, 5);
    // Cut half way through the second drawing's pages: the tables and the first drawing are left.
    const auto size = std::stoull(testing::RunSql(path, "PRAGMA page_size"));
    // For overflow page p, p * size is the end of that page, so the cut falls in the middle of the
    // next one. With 4096-byte pages and p = 6 the file keeps 26,624 bytes: six whole pages and
    // half of the seventh.
    testing::TruncateTo(path, testing::FirstRowOverflow(path, kDrawings) * size + size / 2);
    core::KeptAside::Take();
    auto previous = core::Log::SetSink([](core::Log::Level, std::string_view) {});
    auto container = CalculatorModel::Open(path);
    core::Log::SetSink(previous);
    ASSERT_TRUE(container);
    ASSERT_TRUE(container->Kept());
    auto notes = testing::Notes(*container);
    ASSERT_EQ(notes.size(), 5u);
    int whole = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].name, "Note " + std::to_string(i + 1));
        // Counts the notes that still have all 3 strokes. Names must survive for all five, but ink
        // is only required for at least one, since the later drawings lay beyond the cut.
        whole += notes[i].strokes == 3;
    }
    EXPECT_GE(whole, 1);
    EXPECT_EQ(core::KeptAside::Take().size(), 1u);
}

}  // namespace
}  // namespace scribble
