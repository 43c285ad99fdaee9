/*
 * Prints a file or a text through the CUPS commands lpstat and lp. Present asks lpstat for the
 * destinations, ParseDestinations orders them, ShowDialog offers them, and the chosen button calls
 * Print, which builds lp's arguments and, for text, first writes a PDF made by RenderText. A step
 * that ends the chain early reports to the same completion. The item, the text and the job name
 * are read from the object when needed, not captured by Present, so a setter called while the
 * dialog is open changes what is printed.
 */
#include "platform/share/PrintInteractionController.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/render/Canvas.h"
#include "platform/render/PageRenderer.h"
#include "platform/render/Paper.h"
#include "platform/render/PdfDocument.h"
#include "platform/share/ChildProcess.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/Window.h"

namespace share {

namespace fs = std::filesystem;

namespace {

std::string Tr(std::string_view text) {
    return core::Localization::Tr(text, "print dialog");
}

// Decides only whether lp is told to fit the picture to the page. A file that cannot be opened or
// holds fewer than 8 bytes counts as no PNG and is still handed to lp.
bool IsPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in.gcount() == 8 && std::string_view(signature, 8) == "\x89PNG\r\n\x1a\n";
}

// Takes the whole text when it has no line feed, since substr then gets npos as its length.
// "ready\r\nmore" gives "ready".
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() > 200) line.resize(200);
    return line;
}

PrintInteractionController::Result Failed(PrintInteractionController::Failure failure,
                                          std::string detail = {}) {
    return {PrintInteractionController::Outcome::kFailed, failure, std::move(detail)};
}

}  // namespace

PrintInteractionController& PrintInteractionController::Shared() {
    // Lives until the program exits, so the callbacks below that capture `this` stay valid for
    // this instance; any other instance must outlive its lookup and its dialog.
    static PrintInteractionController shared;
    return shared;
}

void PrintInteractionController::SetPrintingItem(fs::path file) {
    printingItem_ = std::move(file);
    formatter_.reset();
}

void PrintInteractionController::SetPrintFormatter(gfx::AttributedString text) {
    formatter_ = std::move(text);
    // Print looks at the item first, so one left over from an earlier job would be printed in
    // place of this text.
    printingItem_.reset();
}

// For example, "office", "lab" and "system default destination: lab" on three lines give {"lab",
// "office"}.
std::vector<std::string> PrintInteractionController::ParseDestinations(const std::string& output) {
    static constexpr std::string_view kDefault = "system default destination: ";
    std::vector<std::string> destinations;
    std::optional<std::string> fallback;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line.starts_with("no system default destination")) continue;
        if (line.starts_with(kDefault)) {
            fallback = line.substr(kDefault.size());
            continue;
        }
        destinations.push_back(line);
    }
    if (fallback && !fallback->empty()) {
        // Erased before it is put in front, so that the default is listed once. A default that
        // lpstat did not list among the others is added all the same.
        std::erase(destinations, *fallback);
        destinations.insert(destinations.begin(), *fallback);
    }
    return destinations;
}

std::optional<std::string> PrintInteractionController::RenderText(
    const gfx::AttributedString& text) {
    const gfx::Size paper = gfx::Paper::Default();
    gfx::PageRenderer renderer;
    renderer.SetPaperRect({0, 0, paper.width, paper.height});
    // The margin comes off both sides: a page 612 points wide leaves 612 - 2 * 72 = 468 for the
    // text.
    renderer.SetPrintableRect(
        {kMargin, kMargin, paper.width - 2 * kMargin, paper.height - 2 * kMargin});
    renderer.AddText(text, 0);
    gfx::PdfDocument pdf;
    // A text that fills no page still gives one blank page; the check in the loop keeps DrawPage
    // from being asked for a page the renderer does not have.
    const int pages = std::max(1, renderer.NumberOfPages());
    for (int i = 0; i < pages; ++i) {
        gfx::Canvas& canvas = pdf.BeginPage(paper);
        if (i < renderer.NumberOfPages()) renderer.DrawPage(i, canvas, renderer.PaperRect());
    }
    return pdf.Finish();
}

// The completion must hold a function: it is called without a check on every path, and calling an
// empty std::function throws.
void PrintInteractionController::Present(bool animated,
                                         std::function<void(const Result&)> completion) {
    ChildProcess::Options options;
    options.timeoutSeconds = destinationsTimeout;
    // ParseDestinations compares with lpstat's English phrases; in another language the line
    // naming the default would be taken for a destination.
    options.environment = {{"LC_ALL", "C"}};
    ChildProcess::Run("lpstat", {"-d", "-e"}, options,
                      [this, animated,
                       completion = std::move(completion)](const ChildProcess::Result& r) mutable {
                          using O = ChildProcess::Outcome;
                          if (r.outcome == O::kNotFound)
                              return completion(Failed(Failure::kNotInstalled));
                          if (r.outcome == O::kTimedOut)
                              return completion(Failed(Failure::kTimedOut));
                          // lpstat exits non-zero when no destination exists.
                          auto destinations = ParseDestinations(r.output);
                          // An lpstat that failed in some other way also ends here when it printed
                          // no destination.
                          if (destinations.empty()) return completion(Failed(Failure::kNoPrinter));
                          ShowDialog(destinations, animated, std::move(completion));
                      });
}

void PrintInteractionController::ShowDialog(const std::vector<std::string>& destinations,
                                            bool animated,
                                            std::function<void(const Result&)> completion) {
    // The window is held weakly, so one that has closed since it was set falls back to the
    // application's.
    std::shared_ptr<ui::Window> window = window_.lock();
    if (!window && ui::Application::Shared()) window = ui::Application::Shared()->WindowPtr();
    std::shared_ptr<ui::ViewController> top = window ? window->RootViewController() : nullptr;
    // The topmost controller that stays: one on its way out would take the new one with it.
    while (top) {
        auto next = top->PresentedViewController();
        auto presentation = next ? next->GetPresentationController() : nullptr;
        if (!next || (presentation && presentation->IsDismissing())) break;
        top = next;
    }
    // With nothing to show the dialog on, the caller gets a plain cancellation without a failure.
    if (!top) return completion({Outcome::kCancelled, Failure::kNone, {}});

    auto alert = std::make_shared<ui::AlertController>(Tr("Print"), printInfo_.jobName);
    // Each button's handler needs the completion, so they share one copy of it on the heap.
    auto shared = std::make_shared<std::function<void(const Result&)>>(std::move(completion));
    auto choose = [this, shared](const std::string& destination) {
        // The destination is captured by value because the list belongs to the lpstat callback and
        // is gone by the time a button is pressed.
        return [this, shared, destination](ui::AlertAction&) { Print(destination, *shared); };
    };
    // Stays null when there are several destinations; the identifier "alert.Print" is then not
    // given to any button.
    std::shared_ptr<ui::AlertAction> print;
    if (destinations.size() == 1) {
        print = std::make_shared<ui::AlertAction>(Tr("Print"), ui::AlertAction::Style::kDefault,
                                                  choose(destinations.front()));
        alert->AddAction(print);
    } else {
        // The order of the list is kept, so the default destination is added first.
        for (const auto& d : destinations)
            alert->AddAction(
                std::make_shared<ui::AlertAction>(d, ui::AlertAction::Style::kDefault, choose(d)));
    }
    auto cancel = std::make_shared<ui::AlertAction>(
        Tr("Cancel"), ui::AlertAction::Style::kCancel, [shared](ui::AlertAction&) {
            (*shared)({Outcome::kCancelled, Failure::kNone, {}});
        });
    alert->AddAction(cancel);
    // Buttons are named by their English titles in every language, for scripts.
    alert->LoadViewIfNeeded();
    if (auto button = print ? alert->ButtonFor(*print) : nullptr)
        button->SetAccessibilityIdentifier("alert.Print");
    if (auto button = alert->ButtonFor(*cancel)) button->SetAccessibilityIdentifier("alert.Cancel");
    top->Present(alert, animated);
}

void PrintInteractionController::Print(const std::string& destination,
                                       std::function<void(const Result&)> completion) {
    std::vector<std::string> args = {"-d", destination, "-t", printInfo_.jobName};
    // Set only for a PDF written here. The cleanup after lp goes by it, so the caller's own
    // printing item is never deleted.
    std::optional<fs::path> ours;
    fs::path file;
    if (printingItem_) {
        std::error_code ec;
        file = fs::absolute(*printingItem_, ec);
        // When no absolute path can be made, the path goes to lp as the caller gave it.
        if (ec) file = *printingItem_;
        if (IsPng(file)) {
            args.push_back("-o");
            args.push_back("fit-to-page");
        }
    } else if (formatter_) {
        auto bytes = RenderText(*formatter_);
        std::error_code ec;
        auto cache = core::Paths::Cache(&ec);
        std::optional<fs::path> folder;
        if (cache) {
            fs::create_directories(*cache / "print", ec);
            if (!ec) folder = *cache / "print";
        }
        if (bytes && folder) {
            // The process id keeps running programs apart, and the next free name keeps apart two
            // jobs of one process: process 4312 asks for job-4312.pdf.
            ours = core::AtomicFile::WriteNextFree(
                *folder / ("job-" + std::to_string(::getpid()) + ".pdf"), *bytes, &ec);
        }
        // Reached alike when the text could not be rendered, the folder could not be made or the
        // file could not be written.
        if (!ours) return completion(Failed(Failure::kUnwritable, ec.message()));
        file = *ours;
    } else {
        // Neither an item nor a text was set, so there is nothing to hand to lp; the failure
        // carries no detail.
        return completion(Failed(Failure::kUnwritable));
    }
    // Ends the options, so that a relative path starting with a dash is still read as a file name.
    args.push_back("--");
    args.push_back(file.string());
    ChildProcess::Options options;
    options.timeoutSeconds = jobTimeout;
    ChildProcess::Run("lp", args, options,
                      [ours, completion = std::move(completion)](const ChildProcess::Result& r) {
                          // lp has handed the data to the scheduler by now, or failed.
                          if (ours) {
                              std::error_code ec;
                              // The error is ignored: a PDF that cannot be removed does not change
                              // the job's outcome.
                              fs::remove(*ours, ec);
                          }
                          using O = ChildProcess::Outcome;
                          if (r.outcome == O::kNotFound)
                              return completion(Failed(Failure::kNotInstalled));
                          if (r.outcome == O::kTimedOut)
                              return completion(Failed(Failure::kTimedOut));
                          // Only a normal exit with status 0 counts as accepted; whatever else is
                          // left at this point is reported as refused.
                          if (r.outcome == O::kExited && r.status == 0) {
                              std::string answer = FirstLine(r.output);
                              core::Log::Trace("Print job accepted: " + answer);
                              return completion({Outcome::kPrinted, Failure::kNone, answer});
                          }
                          std::string line = FirstLine(r.errorOutput);
                          // When lp gave no reason, the status stands in for it, as in "lp exited
                          // with status 1", so the detail of a refusal is not empty.
                          if (line.empty())
                              line = "lp exited with status " + std::to_string(r.status);
                          completion(Failed(Failure::kRefused, line));
                      });
}

}  // namespace share
