/*
 * Turns page edits into store writes. Inserting, copying and saving ink each open a transaction,
 * skip the remaining writes after a failure, commit and pass the outcome to ReportSave; renames
 * and plain saves go straight to the database's Save. SaveInk first merges in the strokes another
 * program stored meanwhile, with the caller's `stored` bytes as the common base, so the caller has
 * to hand the updated `stored` back at its next save.
 */
#include "app/scribble/PageRepository.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ink/DrawingCodec.h"

namespace scribble {

namespace {

// The name a page view shows is the stored one as read (bytes that are no UTF-8 shown as
// U+FFFD): written back unchanged, it would replace the stored bytes. Only another name is
// written.
void KeepName(ScribblePadPage& page, const std::string& shown) {
    if (page.Name() != shown) page.SetName(shown);
}

}  // namespace

std::shared_ptr<ScribblePadPage> PageRepository::InsertPage(int position) {
    // The steps below may change the count, and a rollback restores the store but not this member.
    const int count = db_.ScribblePadPageCount;
    std::shared_ptr<ScribblePadPage> page;
    bool committed = false;
    {
        // Shift, insert, count and save happen together or not at all.
        auto tx = db_.BeginTransaction();
        auto step = [&tx](auto&& run) {
            if (!tx->HasFailed()) run();
        };
        // Pages at `position` and after it move up by one: inserting at 1 among 0, 1, 2 first
        // gives 0, 2, 3.
        step([&] { db_.ShiftPositions(position - 1, 1); });
        step([&] { page = db_.InsertPage(position); });
        step([&] { db_.UpdatePageCount(); });
        step([&] { db_.Save(); });
        committed = tx->Commit();
        if (!committed) core::Log::Trace("CreateFromProxy: rolled back: " + tx->Error());
        db_.ReportSave(committed, tx->Error());
    }
    if (!committed) {
        db_.ScribblePadPageCount = count;
        return nullptr;
    }
    return page;
}

std::shared_ptr<ScribblePadPage> PageRepository::AddRecord(int position) {
    // No shift comes first, so `position` has to be free already, as the one after the last page
    // is.
    auto page = db_.InsertPage(position);
    db_.UpdatePageCount();
    return page;
}

void PageRepository::Save(ScribblePadPage& page, const std::string& name, int32_t position) {
    KeepName(page, name);
    page.SetPosition(position);
    db_.Save();
}

std::string PageRepository::Rename(ScribblePadPage& page, const std::string& name) {
    page.SetName(name);
    std::string stored = page.Name().value_or(name);
    db_.Save();
    return stored;
}

PageRepository::DrawingSave PageRepository::SaveDrawing(ScribblePadPage& page,
                                                        const std::string& name, int32_t position,
                                                        ink::Drawing& drawing,
                                                        std::optional<std::string>& stored) {
    KeepName(page, name);
    page.SetPosition(position);
    return SaveInk(page, drawing, stored);
}

PageRepository::DrawingSave PageRepository::SaveInk(ScribblePadPage& page, ink::Drawing& drawing,
                                                    std::optional<std::string>& stored,
                                                    std::string* error) {
    std::string bytes;
    bool saved;
    bool gone = false;
    {
        auto tx = db_.BeginTransaction();
        if (!tx->HasFailed() && page.RowId()) {
            auto there = db_.Context().IsStored(page.shared_from_this());
            // A failed lookup leaves `there` empty and does not count as gone; only a definite
            // answer that the row is missing does.
            gone = there && !*there;
        }
        if (gone) {
            tx->Rollback();
            // Nothing of it may reach the row of the same id another page could get later.
            db_.Context().Forget(page.shared_from_this());
            return DrawingSave::kGone;
        }
        if (!tx->HasFailed() && !MergeStoredChanges(page, stored, drawing))
            return DrawingSave::kConflict;
        // Encoded after the merge, so the bytes hold the other program's strokes too.
        bytes = ink::DrawingCodec::Encode(drawing);
        if (!tx->HasFailed()) {
            page.SetDrawing(bytes);
            db_.Save();
        }
        saved = tx->Commit();
        db_.ReportSave(saved, tx->Error());
        if (!saved && error) *error = tx->Error();
    }
    if (saved) {
        // Updated only after a commit: until then the old bytes stay the base for the next merge.
        stored = std::move(bytes);
        return DrawingSave::kSaved;
    }
    // Set again after the failed transaction, or for the first time if it had failed before the
    // step above, so the page holds the merged ink for its next save.
    page.SetDrawing(std::move(bytes));
    return DrawingSave::kPending;
}

bool PageRepository::MergeStoredChanges(ScribblePadPage& page,
                                        const std::optional<std::string>& base,
                                        ink::Drawing& drawing) {
    if (!page.RowId()) return true;
    std::string error;
    auto value =
        db_.Context().StoredValue(page.shared_from_this(), ScribblePadPage::kDrawing, &error);
    if (!value) return true;  // the save will fail and say why
    auto* held = std::get_if<std::string>(&*value);
    std::optional<std::string> now = held ? std::optional(*held) : std::nullopt;
    if (now == base || !now) return true;
    auto theirs = ink::DrawingCodec::DecodeSound(*now, nullptr);
    // Stored bytes that cannot be decoded are not overwritten: SaveInk returns kConflict instead.
    if (!theirs) return false;
    auto before =
        base ? ink::DrawingCodec::DecodeSound(*base, nullptr) : std::optional<ink::Drawing>();
    auto known = [](const std::vector<ink::Stroke>& in, const ink::Stroke& s) {
        return std::find(in.begin(), in.end(), s) != in.end();
    };
    for (const ink::Stroke& s : theirs->Strokes()) {
        // Strokes of the base are skipped so that one erased here does not come back: with base A,
        // B, stored A, B, C and drawing A, D the result is A, D, C. Without a readable base, every
        // stored stroke the drawing lacks is added.
        if (before && known(before->Strokes(), s)) continue;
        if (!known(drawing.Strokes(), s)) drawing.Append(s);
    }
    return true;
}

bool PageRepository::SaveAsNewPage(const std::string& name, int position,
                                   const ink::Drawing& drawing) {
    std::shared_ptr<ScribblePadPage> copy;
    bool committed;
    {
        auto tx = db_.BeginTransaction();
        auto step = [&tx](auto&& run) {
            if (!tx->HasFailed()) run();
        };
        // Another program may have changed the number of pages: no gap after the last one.
        step([&] { db_.UpdatePageCount(); });
        // The count itself is allowed, being the first free position: 5 with three pages becomes
        // 3.
        step([&] { position = std::clamp(position, 0, db_.ScribblePadPageCount); });
        step([&] { db_.ShiftPositions(position - 1, 1); });
        step([&] { copy = db_.InsertPage(position); });
        step([&] {
            // Replaces the numbered name that the database's InsertPage gave the page.
            copy->SetName(name);
            copy->SetDrawing(ink::DrawingCodec::Encode(drawing));
            db_.Save();
        });
        step([&] { db_.UpdatePageCount(); });
        committed = tx->Commit();
        db_.ReportSave(committed, tx->Error());
    }
    if (committed) db_.Context().RefreshAllObjects();
    return committed;
}

}  // namespace scribble
