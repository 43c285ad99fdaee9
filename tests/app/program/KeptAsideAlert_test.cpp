// The start alert: every file kept aside at start is told of in one alert, with where it went and
// how many notes came back from a kept page store.
#include "app/program/KeptAsideAlert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/program/AppState.h"
#include "app/scribble/CalculatorModel.h"
#include "platform/core/KeptAside.h"
#include "platform/ui/AlertController.h"
#include "tests/app/AppFixture.h"
#include "tests/app/scribble/InkStore.h"

namespace {

namespace fs = std::filesystem;

class KeptAsideAlertTest : public apptest::AppFixture {
  protected:
    // The alerts presented over the main screen, bottom to top.
    std::vector<std::shared_ptr<ui::AlertController>> Alerts() {
        std::vector<std::shared_ptr<ui::AlertController>> out;
        for (auto c = Screen().PresentedViewController(); c; c = c->PresentedViewController()) {
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(c))
                out.push_back(alert);
        }
        return out;
    }
};

TEST_F(KeptAsideAlertTest, EverythingKeptAsideAtStartIsToldInOneAlert) {
    auto store = scribble::CalculatorModel::DefaultPath();
    ASSERT_TRUE(store);
    fs::create_directories(store->parent_path());
    scribble::testing::MakeInkStore(*store, 5);
    scribble::testing::ZeroPageType(
        *store, scribble::testing::TablePages(*store, "ScribblePadPage_drawing", "leaf").front());
    auto state = program::AppState::Location();
    ASSERT_TRUE(state);
    fs::create_directories(state->parent_path());
    ASSERT_EQ(::mkfifo(state->c_str(), 0600), 0);
    core::KeptAside::Take();

    Launch();
    Run("wait 0.5");
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->Title(), "Some Files Could Not Be Read");
    const std::string& message = alerts[0]->Message();
    std::vector<fs::path> kept;
    for (const fs::path& dir : {store->parent_path(), state->parent_path()}) {
        for (auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().find(".broken-") != std::string::npos &&
                e.path().extension() != ".sqlite-wal")
                kept.push_back(e.path());
        }
    }
    ASSERT_EQ(kept.size(), 2u);
    for (const fs::path& k : kept) {
        const std::string name =
            k.filename().string().substr(0, k.filename().string().find(".broken-"));
        EXPECT_NE(message.find("“" + name + "” could not be read. It was kept as " + k.string()),
                  std::string::npos)
            << message;
    }
    EXPECT_NE(message.find("5 notes were recovered from it."), std::string::npos) << message;

    // Told once: the next start has nothing to tell.
    Run("tap alert.OK");
    Run("wait 0.5");
    EXPECT_TRUE(Alerts().empty());
    Quit();
    SetUp();
    Launch();
    Run("wait 0.5");
    EXPECT_TRUE(Alerts().empty());
}

}  // namespace
