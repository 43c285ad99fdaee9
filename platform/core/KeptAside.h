#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace core {

// The files kept aside (AtomicFile::KeepAside) since the program started or since the last Take:
// the start shows them all in one alert, besides the warning each wrote. Any thread.
class KeptAside {
  public:
    struct Entry {
        std::filesystem::path original;
        std::filesystem::path kept;
        // What the user should know besides the move ("3 notes were recovered from it").
        std::string detail;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static void Record(const std::filesystem::path& original, const std::filesystem::path& kept);
    // Adds a sentence to the entry of the file kept at `kept` (none: nothing happens).
    static void Describe(const std::filesystem::path& kept, const std::string& detail);
    // The entries in the order they happened; the list is empty afterwards.
    static std::vector<Entry> Take();
};

}  // namespace core
