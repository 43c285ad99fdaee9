#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/scribble/ScribblePadPage.h"
#include "platform/store/Container.h"
#include "platform/store/Transaction.h"

namespace scribble {

// The page store: counts, names, inserts, shifts, deletes and fetches the scribble pad's pages
// by position, over the store's main context. Failures are printed and fall back. A save that
// fails leaves its changes pending in the context, so the next save writes them; the user is
// told when saving starts failing (again for another reason) and when it works again.
class BackgroundSaver;

class CalcDatabase {
  public:
    explicit CalcDatabase(store::Container& container);
    // Over a context of a thread of its own (a save off the main thread): it tells the user
    // nothing, its owner does, and it has no background saves of its own.
    explicit CalcDatabase(store::Context& context);
    virtual ~CalcDatabase();

    // The one instance of the application (made by the application at launch).
    static std::shared_ptr<CalcDatabase> Shared();
    static void SetShared(std::shared_ptr<CalcDatabase> database);

    // The number of stored pages as of the last UpdatePageCount.
    int ScribblePadPageCount = 0;
    // Whether the last count failed (the count is then 0 though pages may exist).
    bool LastCountFailed() const { return lastCountFailed_; }

    virtual void UpdatePageCount();
    void ShiftPositions(int after, int delta);
    // Names and saves a new page at `position`; makes no room and does not recount. Returned
    // also when the save fails (it stays pending).
    std::shared_ptr<ScribblePadPage> InsertPage(int position);
    // "New Note N", N one above the highest number of a page named so; kept while the store's
    // context does not change (a pan towards a placeholder asks on every step).
    std::string NewPageName();
    // Deletes the page, closes the gap, recounts and makes a fresh page 0 when none is left, all
    // in one transaction: on a failure nothing of it happens and the count is taken again.
    virtual void DeletePage(const std::shared_ptr<ScribblePadPage>& page);
    bool Save();
    // A save's outcome for the user: a failure is told once, until a save works again (told
    // too) or fails for another reason. Successes inside a transaction wait for its commit.
    void ReportSave(bool saved, const std::string& error = {});
    std::shared_ptr<ScribblePadPage> PageAt(int position);

    // For callers' compound steps (shift, insert, count): all of them or none.
    std::unique_ptr<store::Transaction> BeginTransaction();
    store::Context& Context() { return context_; }

    // The thread that saves ink off the main thread (made on first use); null for a database
    // over a context of its own.
    BackgroundSaver* Saver();
    // Waits for the saves of that thread and delivers their outcomes. The writes of this
    // database (a save, a transaction, a delete) do so first, so a page's ink written there
    // never overtakes or follows a write of the main thread unseen.
    void FinishBackgroundSaves();

  private:
    // Saves, printing a failure under `operation`'s name, and reports the outcome.
    bool SaveAs(const char* operation);

    store::Context& context_;
    store::Container* container_ = nullptr;  // none: a thread's own database
    std::unique_ptr<BackgroundSaver> saver_;
    bool lastCountFailed_ = false;
    // The reason of the failing saves the user was told of.
    std::optional<std::string> failing_;
    struct NameCache {
        uint64_t changes;
        std::string base;
        std::string name;
    };
    std::optional<NameCache> nameCache_;
};

}  // namespace scribble
