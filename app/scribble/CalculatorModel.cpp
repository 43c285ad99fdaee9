#include "app/scribble/CalculatorModel.h"

#include "app/scribble/ScribblePadPage.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace scribble {

store::Model CalculatorModel::Make() {
    using store::Attribute;
    store::Model model;
    model.name = "CalculatorModel";
    model.version = kVersion;
    // No uniqueness on position: positions are renumbered when the store opens, and SQLite
    // would check a unique index row by row during "position = position + 1".
    // A page's row id is how a program that shows it finds it again to save its ink: once the
    // page is deleted, the id names no other page, even one another program adds after it.
    model.entities.push_back(
        store::Entity{ScribblePadPage::kEntity,
                      {Attribute{ScribblePadPage::kName, Attribute::Type::kText, true, false},
                       Attribute{ScribblePadPage::kDrawing, Attribute::Type::kBlob, true, false},
                       Attribute{ScribblePadPage::kPosition, Attribute::Type::kInt32, false, true}},
                      [] { return std::make_shared<ScribblePadPage>(); },
                      true});
    // Version 1's table gave the id of a deleted last page to the next one: it is made again
    // with ids kept, every row with its id (a position a damaged file lost sorts last, and is
    // renumbered on open). The drawings' table keeps its rows: they follow the pages' ids.
    model.migrations[1] = {
        "CREATE TABLE ScribblePadPage_keptids (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
        "position INTEGER NOT NULL)",
        "INSERT INTO ScribblePadPage_keptids (id, name, position) SELECT id, name, "
        "IFNULL(position, 2147483647) FROM ScribblePadPage",
        "DROP TABLE ScribblePadPage",
        "ALTER TABLE ScribblePadPage_keptids RENAME TO ScribblePadPage",
    };
    return model;
}

std::optional<std::filesystem::path> CalculatorModel::DefaultPath(std::string* error) {
    std::error_code ec;
    auto dir = core::Paths::Data(&ec);
    if (!dir) {
        if (error) *error = "no data folder: " + ec.message();
        return std::nullopt;
    }
    return *dir / "CalculatorModel.sqlite";
}

std::unique_ptr<store::Container> CalculatorModel::Open(
    const std::optional<std::filesystem::path>& path, std::string* error) {
    auto where = path ? path : DefaultPath(error);
    if (!where) return nullptr;
    auto container = store::Container::Open(Make(), *where, error);
    // Two pages at one position, a gap, or a position out of range would hide a note or lose
    // one on its next save: positions become 0 … n − 1 in their order, every page kept.
    std::string why;
    if (container && !container->ViewContext().Renumber(ScribblePadPage::kEntity,
                                                        ScribblePadPage::kPosition, &why)) {
        core::Log::Warning("pages of " + where->string() + " not renumbered: " + why);
    }
    return container;
}

}  // namespace scribble
