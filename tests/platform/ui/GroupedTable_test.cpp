/*
 * Lays out tables in a headless window and checks the frames, colours and selection that result
 * from layout, touches and reloads. Rows answers the table's questions from a plain vector of
 * sections, so a test fills that vector first and then calls Show, which attaches the table and
 * runs a turn so that geometry can be asked for. Fixture helpers turn an index path into a window
 * point for touches and read colours back from a rendering. The cells are kept objects, so tests
 * hold pointers to them and compare identity and state after a reload. The plain table test does
 * its own setup, without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

namespace {

using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

struct Section {
    std::optional<std::string> header, footer;
    std::vector<std::shared_ptr<TableViewCell>> rows;
};

// The configuration is a local copy, so the two texts reach the cell when it is set back, not when
// they are assigned. An empty value ends up as a hidden secondary label, which the value-one test
// below checks.
std::shared_ptr<TableViewCell> Row(const std::string& text, const std::string& value = "") {
    auto cell = ui::View::Make<TableViewCell>(TableViewCell::Style::kValue1);
    auto config = cell->DefaultContentConfiguration();
    config.text = text;
    config.secondaryText = value;
    cell->SetContentConfiguration(config);
    return cell;
}

// A grouped table of kept rows, as the settings screens use them.
class Rows : public ui::TableViewController {
  public:
    Rows() : TableViewController(TableView::Style::kGrouped) {}
    int NumberOfSections(TableView&) override { return static_cast<int>(sections.size()); }
    int NumberOfRows(TableView&, int s) override {
        return static_cast<int>(sections[s].rows.size());
    }
    // Hands out the stored cell itself rather than a fresh or recycled one, so a row's highlight,
    // accessory and selection style survive a reload. The indexes are not checked; they must lie
    // within the sections given to the table.
    std::shared_ptr<TableViewCell> CellForRow(TableView&, const IndexPath& p) override {
        return sections[p.section].rows[p.row];
    }
    std::optional<std::string> TitleForHeader(TableView&, int s) override {
        return sections[s].header;
    }
    std::optional<std::string> TitleForFooter(TableView&, int s) override {
        return sections[s].footer;
    }
    void DidSelectRow(TableView&, const IndexPath& p) override { selected.push_back(p); }
    // Changing this after the table has been shown needs a ReloadData call and a turn before the
    // new rows are looked at, as the kept-row test does.
    std::vector<Section> sections;
    std::vector<IndexPath> selected;
};

class GroupedTableTest : public ::testing::Test {
  protected:
    // The width of 400 is the base for expected values such as 400 - 32 and 400 - 16 in the tests
    // below.
    GroupedTableTest() : host(host::HostOptions::Sized({400, 700})) {}
    // Call this after filling the sections and before using the table pointer, which is null until
    // then. The identifier "t" is the prefix that the header and footer identifiers are checked
    // against.
    void Show() {
        table = rows->GetTableView();
        table->SetAccessibilityIdentifier("t");
        host.SetRootViewController(rows);
        host.RunTurn();
    }
    // A null target converts to window coordinates, which the host's touch calls take, so the
    // point stays right when the table is scrolled or offset.
    gfx::Point Centre(const IndexPath& p) {
        gfx::Rect r = table->RectForRow(p);
        return table->ConvertPointTo(r.Center(), nullptr);
    }
    // Renders afresh on each call, so it shows the state at that moment, such as a highlight while
    // a finger is down. The point is cut to whole numbers and used directly as a pixel position.
    gfx::Color Pixel(gfx::Point p) {
        auto bitmap = host.Render();
        return bitmap->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static gfx::Color Named(const std::string& name) {
        return ui::Color::NamedOrMagenta(name).Resolved(ui::InterfaceStyle::kLight);
    }
    // Allows a difference just under 0.02 per channel, about 5 steps of 255, to absorb rounding in
    // the rendering. Alpha is not compared.
    static bool Near(gfx::Color a, gfx::Color b) {
        return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 &&
               std::abs(a.b - b.b) < 0.02;
    }

    host::HeadlessHost host;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<TableView> table;
};

TEST_F(GroupedTableTest, HeadersFootersGapsAndSeparators) {
    std::string longFooter =
        "A footer long enough to wrap onto a second line at this width, and then some more words.";
    // The second section has neither title, so its header and footer views must be null, while its
    // rows still start below the first section's footer.
    rows->sections = {{"FIRST as written", longFooter, {Row("a"), Row("b"), Row("c")}},
                      {std::nullopt, std::nullopt, {Row("d"), Row("e")}}};
    Show();
    ASSERT_EQ(table->NumberOfSections(), 2);
    EXPECT_EQ(table->NumberOfRows(1), 2);
    auto header = table->HeaderView(0);
    auto footer = table->FooterView(0);
    ASSERT_TRUE(header && footer);
    EXPECT_EQ(header->Text(), "FIRST as written");  // no case change
    EXPECT_EQ(header->AccessibilityIdentifier(), "t.header.0");
    EXPECT_EQ(footer->AccessibilityIdentifier(), "t.footer.0");
    EXPECT_FALSE(table->HeaderView(1));
    EXPECT_FALSE(table->FooterView(1));
    // The footer is inset by 16 points on both sides, leaving 368 of the 400.
    EXPECT_DOUBLE_EQ(footer->Frame().Width(), 400 - 32);
    EXPECT_GT(footer->Frame().Height(), 2 * 13);  // wrapped
    // The header sits above the section's rows, the footer below them, the next section after.
    gfx::Rect first = table->RectForRow({0, 0}), last = table->RectForRow({0, 2});
    EXPECT_LE(header->Frame().MaxY(), first.MinY());
    EXPECT_DOUBLE_EQ(first.Height(), 44);
    EXPECT_GE(footer->Frame().MinY(), last.MaxY());
    EXPECT_GT(table->RectForRow({1, 0}).MinY(), footer->Frame().MaxY());
    // Rows of one section touch: the second starts exactly where the first ends, so a separator
    // has to be drawn inside a row and not in a gap.
    EXPECT_DOUBLE_EQ(table->RectForRow({0, 1}).MinY(), first.MaxY());

    // Separators between the rows of a section, inset 16, none after its last row.
    gfx::Color row = Named("System/GroupedRowBackground");
    auto bitmap = host.Render();
    auto at = [&](double x, double y) { return bitmap->PixelAt(int(x), int(y)); };
    // MaxY - 1 is the bottom pixel line of the row, where a separator lies. At x = 100 it must
    // differ from the row colour; at x = 8, left of the 16 point inset, the row colour must show
    // through.
    EXPECT_FALSE(Near(at(100, first.MaxY() - 1), row));
    EXPECT_TRUE(Near(at(8, first.MaxY() - 1), row));
    EXPECT_TRUE(Near(at(100, last.MaxY() - 1), row));
    EXPECT_TRUE(Near(at(100, table->RectForRow({1, 1}).MaxY() - 1), row));
    // Four points above the first row is already outside the white group, in the space between
    // header and rows.
    EXPECT_TRUE(Near(at(100, first.MinY() - 4), Named("System/GroupedBackground")));
}

TEST_F(GroupedTableTest, ATapSelectsOnReleaseAndAStyleOfNoneStillSelects) {
    rows->sections = {{std::nullopt, std::nullopt, {Row("a"), Row("b")}}};
    rows->sections[0].rows[1]->SetSelectionStyle(TableViewCell::SelectionStyle::kNone);
    Show();
    gfx::Point a = Centre({0, 0}), b = Centre({0, 1});
    gfx::Point probe{300, a.y};  // between the title and the trailing edge
    host.TouchDown(a);
    // Touching down highlights the row and changes its colour, yet the delegate hears nothing
    // until the finger lifts.
    EXPECT_TRUE(rows->sections[0].rows[0]->IsHighlighted());
    EXPECT_TRUE(Near(Pixel(probe), Named("System/RowSelected")));
    EXPECT_TRUE(rows->selected.empty());
    host.TouchUp(a);
    ASSERT_EQ(rows->selected.size(), 1u);
    EXPECT_EQ(rows->selected[0], (IndexPath{0, 0}));
    EXPECT_EQ(table->IndexPathForSelectedRow(), (IndexPath{0, 0}));

    host.TouchDown(b);
    // With a selection style of none the row keeps its ordinary colour under the finger, but the
    // release still reports it and makes it the selected row.
    EXPECT_TRUE(Near(Pixel({300, b.y}), Named("System/GroupedRowBackground")));
    host.TouchUp(b);
    ASSERT_EQ(rows->selected.size(), 2u);
    EXPECT_EQ(table->IndexPathForSelectedRow(), (IndexPath{0, 1}));
    // Selecting the second row takes the selection away from the first, so one row is selected at
    // a time.
    EXPECT_FALSE(rows->sections[0].rows[0]->IsSelected());
    table->DeselectRow({0, 1}, true);
    EXPECT_FALSE(table->IndexPathForSelectedRow());
}

TEST_F(GroupedTableTest, ADragThatScrollsSelectsNothing) {
    Section s;
    // Thirty rows of 44 points make 1320, well over the 700 point window, so the table has room to
    // scroll.
    for (int i = 0; i < 30; ++i) s.rows.push_back(Row("row " + std::to_string(i)));
    rows->sections = {s};
    Show();
    gfx::Point a = Centre({0, 5});
    // The touch starts on row 5 and moves up 200 points. Once that becomes a scroll, the row must
    // lose its highlight and the release must not select it.
    host.Drag(a, {a.x, a.y - 200}, 0.3);
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_FALSE(rows->sections[0].rows[5]->IsHighlighted());
    EXPECT_GT(table->ContentOffset().y, 0);
}

TEST_F(GroupedTableTest, ATapOnASwitchInARowGoesToTheSwitchOnly) {
    auto cell = Row("switch");
    auto sw = ui::View::Make<ui::Switch>();
    cell->SetAccessoryView(sw);
    cell->SetAccessoryView(sw);  // the same view again changes nothing
    int changes = 0;
    // The reload runs inside the switch's own action, while its touch is still being handled. The
    // cell and switch must stay attached through it, or the tracking could not end and the second
    // tap would not work.
    sw->AddAction(ui::kValueChanged, [&](ui::Control&) {
        ++changes;
        table->ReloadData();  // as a settings row does: the switch finishes its tracking
    });
    rows->sections = {{std::nullopt, std::nullopt, {cell}}};
    Show();
    host.RunTurn();
    gfx::Point p = sw->ConvertPointTo({sw->Bounds().Width() / 2, 15}, nullptr);
    // The accessory's trailing edge sits 16 points in from the row's edge, at 384.
    EXPECT_DOUBLE_EQ(sw->Frame().MaxX(), 400 - 16);
    host.Tap(p);
    host.Advance(0.3);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(sw->IsOn());
    EXPECT_FALSE(sw->IsTracking());
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_EQ(sw->Superview(), cell);
    EXPECT_EQ(table->CellForRow({0, 0}), cell);
    // A second tap at the same point flips the switch back, which shows that the reload left it in
    // place and able to take touches.
    host.Tap(p);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(sw->IsOn());
}

TEST_F(GroupedTableTest, AKeptRowComesBackForAnotherIndexPathAfterAReload) {
    auto a = Row("a"), b = Row("b"), c = Row("c");
    rows->sections = {{std::nullopt, std::nullopt, {a}}, {std::nullopt, std::nullopt, {b}}};
    Show();
    EXPECT_EQ(table->CellForRow({0, 0}), a);
    // Cell a moves from the first section to the second row of the second, c takes its old place
    // and b stays. The table must not drop a from view while handing its former position to c.
    rows->sections = {{std::nullopt, std::nullopt, {c}}, {std::nullopt, std::nullopt, {b, a}}};
    table->ReloadData();
    host.RunTurn();
    EXPECT_EQ(table->CellForRow({1, 1}), a);
    EXPECT_EQ(a->Superview(), table);
    EXPECT_EQ(a->Frame(), table->RectForRow({1, 1}));
    EXPECT_EQ(table->IndexPathForCell(*a), (IndexPath{1, 1}));
    EXPECT_EQ(table->VisibleCells().size(), 3u);
}

TEST_F(GroupedTableTest, EmptySectionsKeepTheirHeadersInOrder) {
    // Sections without rows still take up height: the three headers must follow one another
    // without overlapping, and the content must reach past the last one.
    rows->sections = {
        {"ONE", std::nullopt, {}}, {"TWO", "after two", {Row("x")}}, {"THREE", std::nullopt, {}}};
    Show();
    auto one = table->HeaderView(0), two = table->HeaderView(1), three = table->HeaderView(2);
    ASSERT_TRUE(one && two && three);
    EXPECT_LT(one->Frame().MaxY(), two->Frame().MinY());
    EXPECT_LE(two->Frame().MaxY(), table->RectForRow({1, 0}).MinY());
    EXPECT_LT(table->FooterView(1)->Frame().MaxY(), three->Frame().MinY());
    EXPECT_GE(table->ContentSize().height, three->Frame().MaxY());
}

TEST_F(GroupedTableTest, ValueOneContentGivesWayWithTheSecondaryTextFirst) {
    // Eighty letters cannot fit beside the title in 400 points, so the value label is squeezed
    // below its natural width while the title keeps all of its own.
    auto cell = Row("Title", std::string(80, 'v'));
    auto plain = Row("Title", "");
    plain->SetAccessoryType(TableViewCell::AccessoryType::kDisclosureIndicator);
    auto imageRow = Row("Image");
    auto config = imageRow->DefaultContentConfiguration();
    config.text = "";
    config.secondaryText = "only value";
    config.image = gfx::Image::FromBitmap(std::make_shared<gfx::Bitmap>(60, 20));
    imageRow->SetContentConfiguration(config);
    rows->sections = {{std::nullopt, std::nullopt, {cell, plain, imageRow}}};
    Show();
    auto title = cell->TextLabel(), value = cell->SecondaryTextLabel();
    EXPECT_DOUBLE_EQ(title->Frame().Width(), title->IntrinsicContentSize().width);
    EXPECT_LT(value->Frame().Width(), value->IntrinsicContentSize().width);
    EXPECT_GT(value->Frame().MinX(), title->Frame().MaxX());
    EXPECT_LE(value->Frame().MaxX(), 400 - 16);
    EXPECT_TRUE(plain->SecondaryTextLabel()->IsHidden());
    // The disclosure indicator takes space at the trailing edge, so the content view must end up
    // narrower than 384.
    EXPECT_LT(plain->ContentView()->Frame().Width(), 400 - 16);
    EXPECT_TRUE(imageRow->TextLabel()->IsHidden());
    // The image view is held to 30 by 30 although the bitmap is 60 by 20, and is centred in the 44
    // point row: (44 - 30) / 2 = 7.
    EXPECT_EQ(imageRow->ContentImageView()->Frame(), (gfx::Rect{16, 7, 30, 30}));
}

TEST(PlainTableTest, FixedRowsAndSeparatorInsets) {
    host::HeadlessHost host(host::HostOptions::Sized({300, 400}));
    auto rows = std::make_shared<Rows>();
    rows->sections = {{std::nullopt, std::nullopt, {Row("a"), Row("b"), Row("c")}}};
    auto table = ui::View::Make<TableView>(gfx::Rect{0, 0, 300, 400});
    table->SetRowHeight(44);
    // Here Rows is just the data source and delegate of a separate table; its own grouped table is
    // not used.
    table->SetDataSource(rows);
    table->SetDelegate(rows);
    table->SetSeparatorStyle(TableView::SeparatorStyle::kSingleLine);
    table->SetSeparatorInset({0, 0, 0, 0});
    EXPECT_EQ(table->NumberOfRows(0), 3);
    // Three rows of 44 make 132, with nothing added for headers or footers. The height is known
    // before the table is in a window.
    EXPECT_DOUBLE_EQ(table->ContentSize().height, 132);
    rows->sections[0].rows[2]->SetSeparatorInset(gfx::Insets{0, 0, 0, 300});
    host.GetWindow().AddSubview(table);
    host.RunTurn();
    auto bitmap = host.Render();
    gfx::Color white = gfx::Color::White(1);
    auto isWhite = [&](int y) {
        gfx::Color c = bitmap->PixelAt(150, y);
        return std::abs(c.r - 1) < 0.02 && std::abs(c.g - 1) < 0.02;
    };
    (void)white;
    // With 44 point rows the bottom pixel lines are at 43, 87 and 131, and x = 150 is the middle
    // of the row.
    EXPECT_FALSE(isWhite(43));
    EXPECT_FALSE(isWhite(87));
    EXPECT_TRUE(isWhite(131));  // right inset as wide as the row: no line
    // Plain tables select nothing unless told.
    host.Tap({150, 20});
    EXPECT_TRUE(rows->selected.empty());
    table->SetAllowsSelection(true);
    host.Tap({150, 20});
    EXPECT_EQ(rows->selected.size(), 1u);
}

}  // namespace
