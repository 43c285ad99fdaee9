/*
 * Collects records of moved files in one process-wide list behind a mutex until Take empties it.
 */
#include "platform/core/KeptAside.h"

#include <mutex>
#include <utility>

namespace core {

namespace {

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

// Made on first use, so recording works even while other statics are being constructed.
std::vector<KeptAside::Entry>& Entries() {
    static std::vector<KeptAside::Entry> entries;
    return entries;
}

}  // namespace

void KeptAside::Record(const std::filesystem::path& original, const std::filesystem::path& kept) {
    std::lock_guard lock(Mutex());
    Entries().push_back({original, kept, {}});
}

void KeptAside::Describe(const std::filesystem::path& kept, const std::string& detail) {
    std::lock_guard lock(Mutex());
    // The first entry with this path gets the text; a further sentence is joined on with a space.
    for (Entry& e : Entries()) {
        if (e.kept != kept) continue;
        e.detail += e.detail.empty() ? detail : " " + detail;
        return;
    }
}

std::vector<KeptAside::Entry> KeptAside::Take() {
    std::lock_guard lock(Mutex());
    return std::exchange(Entries(), {});
}

}  // namespace core
