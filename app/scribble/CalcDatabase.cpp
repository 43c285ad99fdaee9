/*
 * Keeps the pages' positions, names and count in step with the store. Its saves and transactions
 * first call FinishBackgroundSaves, which has to happen before a transaction opens, as it does
 * nothing inside one. Inserting names the page from the highest number in use; deleting runs its
 * steps in one transaction. Save outcomes go to ReportSave, which uses `failing_` to tell the user
 * of changes only. The count is a plain member that a rollback does not restore, so DeletePage
 * takes it again after one.
 */
#include "app/scribble/CalcDatabase.h"

#include <glib.h>

#include <climits>
#include <cstdint>

#include "app/scribble/BackgroundSaver.h"
#include "app/scribble/UserNotice.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace scribble {

namespace {

std::shared_ptr<CalcDatabase> gShared;

void Print(const char* operation, const std::string& error) {
    core::Log::Trace(std::string(operation) + ": " + error);
}

std::optional<std::string> Nfc(const std::string& text) {
    // A NUL inside the text would end the C string early and only the first part would be
    // normalized, so such text is refused like invalid UTF-8.
    if (!core::Utf8::IsValid(text) || text.find('\0') != std::string::npos) return std::nullopt;
    gchar* n = g_utf8_normalize(text.c_str(), -1, G_NORMALIZE_NFC);
    if (!n) return std::nullopt;
    std::string out(n);
    g_free(n);
    return out;
}

// "+12", "-4", "7": optional sign and ASCII digits only, within int64.
std::optional<int64_t> StrictInteger(const std::string& s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    // Accumulated negatively so that the smallest int64 fits too.
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        int d = s[i] - '0';
        // Checked before the multiplication, which could overflow. With value -922337203685477580
        // the digit 8 passes and gives exactly INT64_MIN, while for 9 the bound is
        // -922337203685477579 and the text is refused.
        if (value < (INT64_MIN + d) / 10) return std::nullopt;
        value = value * 10 - d;
    }
    if (negative) return value;
    // Without a minus sign this is 9223372036854775808, one more than int64 can hold.
    if (value == INT64_MIN) return std::nullopt;
    return -value;
}

// What a page name adds to the numbering: the rest after the base's k code points, trimmed of
// Unicode white space, read as a strict integer; 0 otherwise.
int64_t NumberAfter(const std::string& name, size_t k) {
    auto nfc = Nfc(name);
    if (!nfc) return 0;
    const char* p = nfc->c_str();
    const char* end = p + nfc->size();
    // Skips the base by count without comparing it: the caller fetched names that begin with it.
    // For "New Note 12" and k = 8 the rest is " 12" and gives 12; "New Note 12b" gives 0.
    for (size_t i = 0; i < k && p < end; ++i) p = g_utf8_next_char(p);
    while (p < end && g_unichar_isspace(g_utf8_get_char(p))) p = g_utf8_next_char(p);
    const char* q = end;
    while (q > p) {
        const char* prev = g_utf8_prev_char(q);
        if (!g_unichar_isspace(g_utf8_get_char(prev))) break;
        q = prev;
    }
    return StrictInteger(std::string(p, q)).value_or(0);
}

}  // namespace

CalcDatabase::CalcDatabase(store::Container& container)
    : context_(container.ViewContext()), container_(&container) {}

CalcDatabase::CalcDatabase(store::Context& context) : context_(context) {}

// Defined here, where BackgroundSaver is a complete type: the unique_ptr member needs that to
// destroy it.
CalcDatabase::~CalcDatabase() = default;

BackgroundSaver* CalcDatabase::Saver() {
    if (!saver_ && container_) saver_ = std::make_unique<BackgroundSaver>(*container_);
    return saver_.get();
}

void CalcDatabase::FinishBackgroundSaves() {
    // Inside a transaction the wait would never end, since the worker's save waits for that
    // transaction.
    if (saver_ && !context_.InTransaction()) saver_->Wait();
}

std::shared_ptr<CalcDatabase> CalcDatabase::Shared() {
    return gShared;
}

void CalcDatabase::SetShared(std::shared_ptr<CalcDatabase> database) {
    gShared = std::move(database);
}

void CalcDatabase::UpdatePageCount() {
    std::string error;
    auto n = context_.Count(ScribblePadPage::kEntity, ScribblePadPage::kPosition, &error);
    if (!n) {
        Print("UpdatePageCount", error);
        ScribblePadPageCount = 0;
        lastCountFailed_ = true;
        return;
    }
    ScribblePadPageCount = static_cast<int>(std::clamp<int64_t>(*n, INT32_MIN, INT32_MAX));
    lastCountFailed_ = false;
}

void CalcDatabase::ShiftPositions(int after, int delta) {
    std::string error;
    // With after = 2 and delta = -1, positions 3, 4, 5 become 2, 3, 4 and close the gap a deleted
    // page 2 left; with after = 1 and delta = 1, pages from 2 on move up and leave 2 free.
    if (!context_.BatchAdd(ScribblePadPage::kEntity, ScribblePadPage::kPosition, delta,
                           store::Predicate::Greater(ScribblePadPage::kPosition, after), &error)) {
        Print("ShiftPositions", error);
    }
}

std::shared_ptr<ScribblePadPage> CalcDatabase::InsertPage(int position) {
    auto page =
        std::static_pointer_cast<ScribblePadPage>(context_.Insert(ScribblePadPage::kEntity));
    page->SetPosition(position);
    page->SetName(NewPageName());
    SaveAs("InsertPage");
    return page;
}

std::string CalcDatabase::NewPageName() {
    std::string base = core::Localization::Tr("New Note", "scribble pad page name");
    // The base is compared too, so a change of the localized text is not answered with a name in
    // the old one.
    if (nameCache_ && nameCache_->changes == context_.ChangeCount() && nameCache_->base == base)
        return nameCache_->name;
    store::FetchRequest request{ScribblePadPage::kEntity,
                                store::Predicate::BeginsWith(ScribblePadPage::kName, base),
                                std::nullopt, std::vector<std::string>{ScribblePadPage::kName}};
    std::string error;
    auto pages = context_.Fetch(request, &error);
    if (!pages) {
        Print("NewPageName", error);
        // This fallback is not cached, so the next call tries the fetch again.
        return base + " ?";
    }
    auto nfcBase = Nfc(base).value_or(base);
    // Counted in the normalized base because NumberAfter skips code points in normalized names; an
    // accent held as a separate code point would otherwise shift the cut.
    size_t k = static_cast<size_t>(g_utf8_strlen(nfcBase.c_str(), -1));
    int64_t highest = 0;
    for (auto& object : *pages) {
        auto name = std::static_pointer_cast<ScribblePadPage>(object)->Name();
        highest = std::max(highest, NumberAfter(name.value_or(base), k));
    }
    // With "New Note 2" and "New Note 7" stored the result is "New Note 8"; gaps are not refilled.
    // At INT64_MAX adding one would overflow, hence the name with "?".
    std::string name =
        highest == INT64_MAX ? base + " ?" : base + " " + std::to_string(highest + 1);
    nameCache_ = NameCache{context_.ChangeCount(), base, name};
    return name;
}

void CalcDatabase::DeletePage(const std::shared_ptr<ScribblePadPage>& page) {
    if (!page) return;
    FinishBackgroundSaves();
    // Read before the delete, because the shift below needs it to tell which pages follow.
    int position = page->Position();
    bool committed;
    std::string why;
    {
        store::Transaction tx(context_);
        // Each step stops the sequence at the first failure: the rest would work on a state the
        // rollback is about to undo (a failed count would even add a page 0).
        auto step = [&tx](auto&& run) {
            if (!tx.HasFailed()) run();
        };
        step([&] { context_.Delete(page); });
        step([&] { Save(); });
        step([&] { ShiftPositions(position, -1); });
        step([&] { UpdatePageCount(); });
        step([&] {
            if (ScribblePadPageCount <= 0) {
                InsertPage(0);
                step([&] { UpdatePageCount(); });
            }
        });
        step([&] { UpdatePageCount(); });
        step([&] { Save(); });
        committed = tx.Commit();
        why = tx.Error();
    }
    ReportSave(committed, why);
    if (!committed) {
        Print("DeletePage", "rolled back: " + why);
        UpdatePageCount();
    }
}

bool CalcDatabase::Save() {
    return SaveAs("Save");
}

bool CalcDatabase::SaveAs(const char* operation) {
    FinishBackgroundSaves();
    std::string error;
    bool saved = context_.Save(&error);
    if (!saved) Print(operation, error);
    if (!saved || !context_.InTransaction()) ReportSave(saved, error);
    return saved;
}

void CalcDatabase::ReportSave(bool saved, const std::string& error) {
    if (!container_) return;  // a thread's own: its owner tells
    if (saved) {
        if (!failing_) return;
        failing_.reset();
        UserNotice::Show(
            core::Localization::Tr("Your note was saved", "scribble pad save alert"),
            core::Localization::Tr("What could not be saved before is in the store now.",
                                   "scribble pad save alert"));
        return;
    }
    // An empty `failing_` equals no string, so the first failure is told even when its reason is
    // empty. Two failures with the same error and then a success give two notices in all.
    if (failing_ == error) return;
    failing_ = error;
    UserNotice::Show(
        core::Localization::Tr("Your note could not be saved:", "scribble pad save alert") + " " +
            error,
        core::Localization::Tr("It is kept here and saved again at the next change of page.",
                               "scribble pad save alert"));
}

std::shared_ptr<ScribblePadPage> CalcDatabase::PageAt(int position) {
    store::FetchRequest request{
        ScribblePadPage::kEntity, store::Predicate::Equal(ScribblePadPage::kPosition, position), 1,
        std::vector<std::string>{ScribblePadPage::kPosition, ScribblePadPage::kName}};
    std::string error;
    auto pages = context_.Fetch(request, &error);
    // Null stands for both a failed fetch and a position without a page; only the failure is
    // printed.
    if (!pages) {
        Print("PageAt", error);
        return nullptr;
    }
    if (pages->empty()) return nullptr;
    return std::static_pointer_cast<ScribblePadPage>(pages->front());
}

std::unique_ptr<store::Transaction> CalcDatabase::BeginTransaction() {
    FinishBackgroundSaves();
    return std::make_unique<store::Transaction>(context_);
}

}  // namespace scribble
