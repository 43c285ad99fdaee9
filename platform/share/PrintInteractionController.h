#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/AttributedString.h"
#include "platform/share/PrintInfo.h"

namespace ui {
class Window;
}

namespace share {

// The print dialog and the print system: the CUPS destinations (lpstat), a dialog to choose one,
// and the job handed to lp. A printing item (a PDF or PNG file) goes to lp as it is; a print
// formatter's text is laid out on the default paper with one-inch margins into a PDF of our own,
// which is removed once lp has returned. lpstat and lp run on worker threads; the window never
// waits for CUPS. Every field is replaced by the next print and never cleared.
class PrintInteractionController {
  public:
    enum class Outcome { kPrinted, kCancelled, kFailed };
    enum class Failure { kNone, kNotInstalled, kNoPrinter, kTimedOut, kRefused, kUnwritable };
    struct Result {
        Outcome outcome = Outcome::kFailed;
        Failure failure = Failure::kNone;
        // kRefused: lp's first error line (at most 200 characters); kPrinted: lp's answer.
        std::string detail;
    };

    static constexpr double kMargin = 72;

    static PrintInteractionController& Shared();

    const PrintInfo& GetPrintInfo() const { return printInfo_; }
    void SetPrintInfo(PrintInfo info) { printInfo_ = std::move(info); }
    // The dialog never shows a copies control; kept as the caller set it.
    bool ShowsNumberOfCopies() const { return showsNumberOfCopies_; }
    void SetShowsNumberOfCopies(bool shows) { showsNumberOfCopies_ = shows; }
    // Setting one clears the other.
    const std::optional<std::filesystem::path>& PrintingItem() const { return printingItem_; }
    void SetPrintingItem(std::filesystem::path file);
    const std::optional<gfx::AttributedString>& PrintFormatter() const { return formatter_; }
    void SetPrintFormatter(gfx::AttributedString text);

    // Real seconds lpstat and lp may take.
    double destinationsTimeout = 10;
    double jobTimeout = 60;
    // Where the dialog goes (default: the application's window); for tests.
    void SetWindow(std::weak_ptr<ui::Window> window) { window_ = std::move(window); }

    // Looks up the destinations, shows the dialog on the window's topmost controller and prints
    // on a choice. The completion runs on the main queue, once.
    void Present(bool animated, std::function<void(const Result&)> completion);

    // lpstat -d -e's answer: the destinations, the default first.
    static std::vector<std::string> ParseDestinations(const std::string& lpstatOutput);
    // The formatter's text as PDF pages (the default paper, kMargin on every side).
    static std::optional<std::string> RenderText(const gfx::AttributedString& text);

  private:
    void ShowDialog(const std::vector<std::string>& destinations, bool animated,
                    std::function<void(const Result&)> completion);
    void Print(const std::string& destination, std::function<void(const Result&)> completion);

    PrintInfo printInfo_;
    bool showsNumberOfCopies_ = true;
    std::optional<std::filesystem::path> printingItem_;
    std::optional<gfx::AttributedString> formatter_;
    std::weak_ptr<ui::Window> window_;
};

}  // namespace share
