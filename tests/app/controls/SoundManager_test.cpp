/*
 * Checks how named sound sets are loaded, replaced and looked up on disk. Selecting a set looks
 * for one file per event in the sounds folder, registers those found with the shared player and
 * records their ids, with 0 meaning no sound. Leaving a set must release its ids. The resource
 * folder is redirected through an environment variable before the manager is made.
 */
#include "app/controls/SoundManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Bundle.h"
#include "platform/media/SoundPlayer.h"
#include "tests/app/controls/ControlsTestSupport.h"

namespace controls {
namespace {

using E = SoundManager::SoundEvent;

// A resource folder with the full "classic" set, a set "tick" with only a click, and a decoy
// "escape_click.wav" outside the sounds folder.
class SoundManagerTest : public testing::ControlsTest {
  protected:
    // The argument is evaluated first, so the files are copied from the real resource folder
    // before the variable points to the new one.
    SoundManagerTest() : res_("TALLIVO_RESOURCES", Resources().string()) {}

    std::filesystem::path Resources() {
        auto dir = Folder("res");
        auto shipped = *core::Bundle::ResourceDir() / "sounds";  // before the override
        auto sounds = dir / "sounds";
        std::filesystem::create_directories(sounds);
        for (const char* n : {"click", "ac", "equals"})
            std::filesystem::copy_file(shipped / (std::string("classic_") + n + ".wav"),
                                       sounds / (std::string("classic_") + n + ".wav"));
        std::filesystem::copy_file(shipped / "classic_click.wav", sounds / "tick_click.wav");
        // "../escape" joined to the sounds folder would reach this file, so a lookup that left the
        // folder would find a sound.
        std::filesystem::copy_file(shipped / "classic_click.wav", dir / "escape_click.wav");
        return dir;
    }

    // Returns a copy, so a saved table stays as it was after later selections, and indexing the
    // result cannot add entries to the manager.
    std::map<E, std::uint32_t> Table() const { return sounds->Sounds; }

  private:
    // Declared before the manager, so the override is in place when the manager is built and
    // outlasts it on destruction.
    core::testing::ScopedEnv res_;

  protected:
    std::unique_ptr<SoundManager> sounds = std::make_unique<SoundManager>();
};

TEST_F(SoundManagerTest, SetsLoadOnceAndDisposeWhenLeft) {
    auto& player = media::SoundPlayer::Shared();
    EXPECT_EQ(Table(), (std::map<E, std::uint32_t>{{E::kButton, 0}, {E::kAc, 0}, {E::kEquals, 0}}));
    sounds->SelectSoundSet("classic");
    auto classic = Table();
    for (auto [event, id] : classic) {
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(player.Contains(id));
    }
    sounds->SelectSoundSet("classic");
    EXPECT_EQ(Table(), classic);  // nothing made again

    sounds->SelectSoundSet("tick");
    // The ids saved earlier must be gone from the shared player, not merely from the manager's
    // table.
    for (auto [event, id] : classic) EXPECT_FALSE(player.Contains(id));
    EXPECT_NE(Table()[E::kButton], 0u);
    // The set has only a click file; the other events fall to 0 and do not keep the previous set's
    // ids.
    EXPECT_EQ(Table()[E::kAc], 0u);
    EXPECT_EQ(Table()[E::kEquals], 0u);

    sounds->SelectSoundSet("nothing");
    EXPECT_EQ(Table(), (std::map<E, std::uint32_t>{{E::kButton, 0}, {E::kAc, 0}, {E::kEquals, 0}}));
    EXPECT_EQ(sounds->CurrentSoundSet, "nothing");
    EXPECT_EQ(Table().count(E::kNone), 0u);
}

TEST_F(SoundManagerTest, NamesThatLeaveTheSoundsFolderFindNothing) {
    for (const char* name : {"", "../escape", "/tmp/classic", "../sounds/classic"}) {
        sounds = std::make_unique<SoundManager>();
        // Loading a real set first gives every event a nonzero id, so the zeros below prove that
        // the refused name cleared them.
        sounds->SelectSoundSet("classic");
        sounds->SelectSoundSet(name);
        // "../sounds/classic" leads back to files that exist, so the name itself must be refused,
        // not just a path that ends up elsewhere.
        EXPECT_EQ(Table()[E::kButton], 0u) << name;
        EXPECT_EQ(Table()[E::kAc], 0u) << name;
        EXPECT_EQ(Table()[E::kEquals], 0u) << name;
    }
}

}  // namespace
}  // namespace controls
