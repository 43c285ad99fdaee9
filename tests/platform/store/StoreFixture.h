/*
 * Gives store tests a container over a SQLite file in a temporary directory, opened before each
 * test with a one-entity model. Reopen closes that container and opens the same file again, so a
 * test can look at what reached the disk or pass another model. The helpers insert pages and read
 * positions through the view context, and none of them saves.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/store/Container.h"
#include "tests/platform/core/TempDir.h"

namespace store::testing {

// A model like the pages of the application: an optional name, an optional blob and an indexed
// position.
inline Model PagesModel(int version = 1) {
    Model m;
    m.name = "Pages";
    m.version = version;
    m.entities.push_back(Entity{"Page",
                                {Attribute{"name", Attribute::Type::kText, true, false},
                                 Attribute{"data", Attribute::Type::kBlob, true, false},
                                 Attribute{"position", Attribute::Type::kInt32, false, true}},
                                {}});
    return m;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { Reopen(); }
    void Reopen(Model model = PagesModel()) {
        // The old container goes before the new one opens, so the two never have the file open
        // together.
        container_.reset();
        std::string error;
        container_ = Container::Open(std::move(model), Path(), &error);
        // A failure here leaves only this function. From SetUp, gtest then skips the test's body,
        // but a test that calls Reopen itself goes on with a null container.
        ASSERT_TRUE(container_) << error;
    }
    std::filesystem::path Path() const { return dir_.path() / "Pages.sqlite"; }
    Context& Ctx() { return container_->ViewContext(); }

    std::shared_ptr<Object> AddPage(int position, std::optional<std::string> name = std::nullopt) {
        auto o = Ctx().Insert("Page");
        o->Set("position", position);
        if (name) o->Set("name", *name);
        return o;
    }
    std::vector<int> Positions() {
        std::vector<int> out;
        auto all = Ctx().Fetch({"Page", Predicate::All(), std::nullopt, {{"position"}}});
        for (auto& o : *all) out.push_back(std::get<int32_t>(o->Get("position")));
        // Sorted here, so the result tells which positions exist, duplicates included, and nothing
        // about the order the fetch gave.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declared before the container and so destroyed after it: the file is closed while its
    // directory still stands.
    core::testing::TempDir dir_;
    std::unique_ptr<Container> container_;
};

}  // namespace store::testing
