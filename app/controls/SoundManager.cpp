/*
 * Keeps one player id per event in Sounds, with 0 as the mark for silence: LoadSound returns it
 * when there is no file, and DisposeAll and Play skip it. Changing the set releases the old ids
 * before their entries are overwritten.
 */
#include "app/controls/SoundManager.h"

#include "platform/core/Bundle.h"
#include "platform/media/SoundPlayer.h"

namespace controls {

SoundManager::SoundManager()
    : Sounds{{SoundEvent::kButton, 0}, {SoundEvent::kAc, 0}, {SoundEvent::kEquals, 0}} {}

SoundManager::~SoundManager() {
    DisposeAll();
}

void SoundManager::SelectSoundSet(const std::string& name) {
    if (name == CurrentSoundSet) return;
    DisposeAll();
    // Must come before the loads, as LoadSound builds the file name from it: set "soft" and
    // "click" give "sounds/soft_click.wav".
    CurrentSoundSet = name;
    Sounds[SoundEvent::kButton] = LoadSound("click");
    Sounds[SoundEvent::kAc] = LoadSound("ac");
    Sounds[SoundEvent::kEquals] = LoadSound("equals");
}

std::uint32_t SoundManager::LoadSound(const std::string& name) const {
    // The bundle refuses absolute names and "..", so a set name cannot reach outside the
    // resources: such a set simply has no files.
    auto file = core::Bundle::PathFor("sounds/" + CurrentSoundSet + "_" + name, "wav");
    if (!file) return 0;
    return media::SoundPlayer::Shared().Create(*file);
}

void SoundManager::DisposeAll() {
    for (auto& [event, id] : Sounds) {
        if (id == 0) continue;
        media::SoundPlayer::Shared().Dispose(id);
        // Cleared so that a later call does not dispose the same id again.
        id = 0;
    }
}

void SoundManager::Play(SoundEvent event) const {
    auto it = Sounds.find(event);
    if (it != Sounds.end() && it->second != 0) media::SoundPlayer::Shared().Play(it->second);
}

}  // namespace controls
