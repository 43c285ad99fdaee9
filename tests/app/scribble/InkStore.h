#pragma once

// Stores of notes with ink, made by the program's own code, and the damage a disk or another
// program does to them: SQL, a byte, a cut.
//   MakeInkStore(path, 5);                         // "Note 1" … "Note 5", each with InkOf(i)
//   RunSql(path, "UPDATE ScribblePadPage SET position = 0 WHERE id = 2");
//   ZeroPageType(path, TablePages(path, "ScribblePadPage_drawing", "leaf").front());
//   PokeByte(path, (FirstRowOverflow(path, "ScribblePadPage_drawing") - 1) * 16384, 0xff);
//   TruncateTo(path, FileSize(path) / 2);
//   auto notes = Notes(*CalculatorModel::Open(path));  // what the pad shows

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalculatorModel.h"
#include "app/scribble/ScribblePadPage.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/store/Container.h"

namespace scribble::testing {

// Page `page`'s ink: `strokes` strokes of `points` points each, every point of a page its own.
// At 200 points a drawing is larger than a page of the store, so each has pages of its own.
inline ink::Drawing InkOf(int page, int strokes = 3, int points = 200) {
    ink::Drawing drawing;
    for (int s = 0; s < strokes; ++s) {
        ink::StrokePath path{1'700'000'000.0 + page, {}};
        for (int i = 0; i < points; ++i) {
            path.points.push_back({static_cast<float>(10 + i), static_cast<float>(100 * s + page),
                                   i / 100.0f, 2, 1, 0, 1.5f});
        }
        drawing.Append(ink::Stroke(ink::Ink::Pen(gfx::Color::Black(), 2), std::move(path)));
    }
    return drawing;
}

// `pages` notes "Note 1" … at positions 0 … pages − 1 with InkOf(0) …, saved one by one as the
// pad does; the store is closed on return, its log copied into the file.
inline void MakeInkStore(const std::filesystem::path& path, int pages, int strokes = 3,
                         int points = 200) {
    std::string error;
    auto container = CalculatorModel::Open(path, &error);
    ASSERT_TRUE(container) << error;
    CalcDatabase db(*container);
    for (int i = 0; i < pages; ++i) {
        auto page = db.InsertPage(i);
        page->SetName("Note " + std::to_string(i + 1));
        page->SetDrawing(ink::DrawingCodec::Encode(InkOf(i, strokes, points)));
        std::string why;
        ASSERT_TRUE(db.Context().Save(&why)) << why;
    }
}

// Runs SQL on the file as another program would; each row's first column, joined by ",", or
// "error: …".
inline std::string RunSql(const std::filesystem::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string out;
    char* err = nullptr;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int n, char** v, char**) {
            auto& s = *static_cast<std::string*>(o);
            if (!s.empty()) s += ",";
            s += n > 0 && v[0] ? v[0] : "NULL";
            return 0;
        },
        &out, &err);
    if (err) out = std::string("error: ") + err;
    sqlite3_free(err);
    sqlite3_close(db);
    return out;
}

inline std::uintmax_t FileSize(const std::filesystem::path& path) {
    return std::filesystem::file_size(path);
}

inline void PokeByte(const std::filesystem::path& path, std::uintmax_t offset,
                     unsigned char value) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(value));
}

inline void TruncateTo(const std::filesystem::path& path, std::uintmax_t size) {
    std::filesystem::resize_file(path, size);
}

// The page numbers of a table's b-tree pages of one kind ("internal", "leaf", "overflow"), in
// file order.
inline std::vector<int64_t> TablePages(const std::filesystem::path& path, const std::string& table,
                                       const std::string& kind) {
    std::string list = RunSql(path, "SELECT pageno FROM dbstat WHERE name = '" + table +
                                        "' AND pagetype = '" + kind + "' ORDER BY pageno");
    std::vector<int64_t> out;
    size_t at = 0;
    while (at < list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        out.push_back(std::stoll(list.substr(at, comma - at)));
        at = comma + 1;
    }
    return out;
}

// The first of the overflow pages that hold the rest of the table's first row (in b-tree order):
// its first four bytes link to the next one.
inline int64_t FirstRowOverflow(const std::filesystem::path& path, const std::string& table) {
    return std::stoll(RunSql(path, "SELECT pageno FROM dbstat WHERE name = '" + table +
                                       "' AND pagetype = 'overflow' ORDER BY path LIMIT 1"));
}

// Zeroes the first byte of page `page` (1-based): a b-tree page's type, an overflow page's link.
inline void ZeroPageType(const std::filesystem::path& path, int64_t page) {
    std::uintmax_t size = std::stoull(RunSql(path, "PRAGMA page_size"));
    PokeByte(path, static_cast<std::uintmax_t>(page - 1) * size + (page == 1 ? 100 : 0), 0);
}

// One page as the pad shows it: its position, its name ("<none>" when absent) and how many
// strokes its drawing holds (0 without one, -1 when it does not decode).
struct Note {
    int position;
    std::string name;
    int strokes;
    friend bool operator==(const Note&, const Note&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Note& n) {
        return out << n.position << " '" << n.name << "' " << n.strokes;
    }
};

inline std::vector<Note> Notes(store::Container& container) {
    std::vector<Note> out;
    auto all = container.ViewContext().Fetch(
        {ScribblePadPage::kEntity, store::Predicate::All(), std::nullopt, std::nullopt});
    if (!all) return out;
    for (auto& object : *all) {
        auto page = std::static_pointer_cast<ScribblePadPage>(object);
        int strokes = 0;
        if (auto bytes = page->Drawing()) {
            auto drawing = ink::DrawingCodec::Decode(*bytes);
            strokes = drawing ? static_cast<int>(drawing->Strokes().size()) : -1;
        }
        out.push_back({page->Position(), page->Name().value_or("<none>"), strokes});
    }
    std::sort(out.begin(), out.end(), [](const Note& a, const Note& b) {
        return a.position != b.position ? a.position < b.position : a.name < b.name;
    });
    return out;
}

}  // namespace scribble::testing
