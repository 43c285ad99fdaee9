#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace controls {

// The key click sounds of the selected sound set, by event; main thread only. The application
// owns one (the main screen hands it to the keys). Sound files are the resources
// "sounds/<set>_<name>.wav"; a sound that is missing or does not decode leaves its event silent
// (id 0).
class SoundManager {
  public:
    enum class SoundEvent : std::uint8_t { kNone = 0, kButton = 1, kAc = 2, kEquals = 3 };

    SoundManager();
    // Disposes what is loaded.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // button, ac and equals, each 0 until a set is selected; none never has an entry.
    std::map<SoundEvent, std::uint32_t> Sounds;
    std::string CurrentSoundSet;

    // Loads a set unless it is the current one: disposes the loaded sounds, then loads "click",
    // "ac" and "equals" of the new set.
    void SelectSoundSet(const std::string& name);
    // The id of the current set's sound `name`, 0 when it has none.
    std::uint32_t LoadSound(const std::string& name) const;
    void DisposeAll();
    // Plays the event's sound when it has one (fire and forget).
    void Play(SoundEvent event) const;
};

}  // namespace controls
