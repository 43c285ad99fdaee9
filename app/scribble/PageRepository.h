#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/scribble/CalcDatabase.h"
#include "app/scribble/ScribblePadPage.h"
#include "platform/ink/Drawing.h"

namespace scribble {

// What a page asks of the page store: new pages, names and positions written, and its drawing
// encoded and saved with what another program stored meanwhile merged in. Every write goes
// through CalcDatabase: a failed save stays pending in the store's context for the next one,
// and the user hears of failures through its ReportSave.
class PageRepository {
  public:
    explicit PageRepository(CalcDatabase& database) : db_(database) {}

    // A new page at `position` with room made there and the pages recounted, all or nothing;
    // null, with the count as it was, when the store could not take it.
    std::shared_ptr<ScribblePadPage> InsertPage(int position);
    // A record for a page shown without one (a hole in the positions); the pages recounted.
    std::shared_ptr<ScribblePadPage> AddRecord(int position);
    // Writes the page's name and position, and whatever else is pending. A name equal to the
    // stored one as read leaves the stored bytes as they are (a name that is no UTF-8 reads
    // repaired): only a rename replaces them.
    void Save(ScribblePadPage& page, const std::string& name, int32_t position);
    // Names the page and saves; the name as stored.
    std::string Rename(ScribblePadPage& page, const std::string& name);

    enum class DrawingSave : uint8_t {
        kSaved,     // written; `stored` holds the written bytes
        kPending,   // rolled back; the bytes wait in the store's context for the next save
        kConflict,  // the stored drawing cannot be read, so not merged: nothing was written
        kGone,      // another program deleted the page: nothing was written, and the page's
                    // record left the store's context
    };
    // Writes name, position and drawing in one transaction. First `drawing` gains the strokes
    // another program saved to the page since `stored` (the page's drawing as loaded or last
    // saved here) was read.
    DrawingSave SaveDrawing(ScribblePadPage& page, const std::string& name, int32_t position,
                            ink::Drawing& drawing, std::optional<std::string>& stored);
    // The same for the drawing alone (a save off the main thread leaves names and positions to
    // the main one); `error` says why a save stayed pending.
    DrawingSave SaveInk(ScribblePadPage& page, ink::Drawing& drawing,
                        std::optional<std::string>& stored, std::string* error = nullptr);
    // Keeps a drawing that could not be merged with its stored page as a new page `name` at
    // `position`, then drops what the context held of the stored pages (they reload as stored);
    // false when nothing was saved.
    bool SaveAsNewPage(const std::string& name, int position, const ink::Drawing& drawing);

  private:
    // Runs inside the save's transaction: from reading what the store holds to writing, no other
    // program writes in between. False when the stored drawing could not be read.
    bool MergeStoredChanges(ScribblePadPage& page, const std::optional<std::string>& base,
                            ink::Drawing& drawing);

    CalcDatabase& db_;
};

}  // namespace scribble
