/*
 * Turns the first shared file into an HTML mail draft and reports how that went. Prepare has to
 * run before Perform, as it fills the list that Perform reads from. Perform loads the text, has
 * Body wrap and escape it, and passes the draft on; its callback then ends the activity, with true
 * only when the draft opened and after an alert otherwise.
 */
#include "app/export/ExportActivityMailtext.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Localization.h"
#include "platform/core/StringFormat.h"
#include "platform/core/TextFile.h"
#include "platform/render/RtfReader.h"
#include "platform/share/MailDraft.h"

namespace exports {

namespace fs = std::filesystem;

namespace {

std::string Tr(std::string_view text) {
    return core::Localization::Tr(text, "mail error");
}

std::optional<std::string> ReadText(const fs::path& file) {
    // The comparison is exact, and any other extension is read as plain text.
    if (file.extension() == ".rtf") {
        auto bytes = core::AtomicFile::Read(file);
        if (!bytes) return std::nullopt;
        auto text = gfx::RtfReader::Read(*bytes);
        // An RTF file that holds no characters counts as unreadable, so no empty draft is made
        // from it.
        if (!text || text->Empty()) return std::nullopt;
        return text->Text();
    }
    return core::TextFile::Read(file);
}

}  // namespace

ExportActivityMailtext::ExportActivityMailtext()
    : ExportActivity("mailtext", "Send In Mail", "envelope") {}

void ExportActivityMailtext::Prepare(const std::vector<share::ActivityItem>& items) {
    for (const auto& i : items)
        if (i.IsFile()) FilesToMail.push_back(i.file);
}

std::string ExportActivityMailtext::Body(const std::string& text) {
    std::string body(kBodyStart);
    // The two tags take 50 bytes, which leaves 14 for escapes; a text with more of them only makes
    // the string grow again.
    body.reserve(text.size() + 64);
    // One pass over the input keeps the "&" of an inserted entity from being escaped again: "a<b &
    // c" becomes "a&lt;b &amp; c". Going by bytes is enough for UTF-8, whose multibyte characters
    // contain no ASCII bytes.
    for (char c : text) {
        switch (c) {
            case '&':
                body += "&amp;";
                break;
            case '<':
                body += "&lt;";
                break;
            case '>':
                body += "&gt;";
                break;
            default:
                body += c;
        }
    }
    body += kBodyEnd;
    return body;
}

void ExportActivityMailtext::Perform() {
    auto text = FilesToMail.empty() ? std::nullopt : ReadText(FilesToMail.front());
    if (!text) {
        ShowFailure(Tr("Cannot Send Mail"), Tr("The file cannot be read."));
        Finish(false);
        return;
    }
    share::MailDraft draft;
    draft.SetMessageBody(Body(*text), true);
    // The callback holds this reference, so the activity lives until the outcome is known.
    auto self = shared_from_this();
    draft.WriteAndOpen(FilesToMail.front().stem().string(), [self](
                                                                const share::MailDraft::Result& r) {
        using O = share::MailDraft::Outcome;
        const std::string path = r.path.string();
        switch (r.outcome) {
            case O::kOpened:
                self->Finish(true);
                return;
            case O::kNotInstalled:
                ShowFailure(Tr("Cannot Send Mail"),
                            core::StringFormat::Apply(
                                Tr("Opening the mail draft needs xdg-open, which is not installed. "
                                   "The draft is at %@."),
                                {path}));
                break;
            case O::kFailed:
                ShowFailure(
                    Tr("Cannot Send Mail"),
                    core::StringFormat::Apply(
                        Tr("No program opens the mail draft. The draft is at %@."), {path}));
                break;
            case O::kNotWritten:
                ShowFailure(Tr("Cannot Send Mail"), r.detail);
                break;
        }
        // Reached after each alert above; the opened case has returned by then, so Finish is
        // called once.
        self->Finish(false);
    });
}

}  // namespace exports
