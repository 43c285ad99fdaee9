/*
 * Turns a window's view tree into JSON and can save it to a file. Describe writes the fields
 * common to views, adds those of the concrete types it recognises by dynamic cast, then calls
 * itself for the subviews, so the JSON nests as the views do. Write starts it with the window as
 * both the root view and the frame of reference, then stores the text through an atomic file
 * write.
 */
#include "app/program/ViewDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/controls/CalcButton.h"
#include "platform/core/AtomicFile.h"
#include "platform/media/AnimationView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

// Demangles the run-time type name and keeps what follows the last "::", so ui::Label gives
// "Label". A name without a namespace comes back whole, and if demangling fails the mangled name
// is used instead.
std::string ViewDump::ClassName(const ui::View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc that the caller owns, hence std::free as the
    // deleter rather than delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

nlohmann::json ViewDump::Describe(const ui::View& view, const ui::Window& window) {
    // Bounds are in the view's own coordinates; the conversion gives window coordinates, so frames
    // at different depths of the tree can be compared directly.
    gfx::Rect r = view.ConvertRectTo(view.Bounds(), &window);
    nlohmann::json j;
    j["class"] = ClassName(view);
    j["id"] = view.AccessibilityIdentifier();
    j["frame"] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
    j["hidden"] = view.IsHidden();
    j["alpha"] = view.Alpha();
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
        // Attributed text as shown: tags gone, an inline symbol as U+FFFC.
        const auto& attributed = label->AttributedText();
        j["text"] = attributed ? attributed->Text() : label->Text();
        // Drawn cut (an ellipsis or clipped), even after shrinking. Fitting is a cache.
        j["truncated"] = const_cast<ui::Label*>(label)->IsTruncated();
    }
    // These casts are separate tests, not alternatives: a view gets the fields of each listed type
    // it derives from. Where two blocks write the same key, such as "text" or "selected", the
    // later write stands, so their order matters.
    if (const auto* button = dynamic_cast<const ui::Button*>(&view))
        j["text"] = button->CurrentTitle();
    if (const auto* control = dynamic_cast<const ui::Control*>(&view)) {
        j["enabled"] = control->IsEnabled();
        j["highlighted"] = control->IsHighlighted();
        j["selected"] = control->IsSelected();
    }
    if (const auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        j["text"] = field->Text();
        j["editing"] = field->IsEditing();
    }
    if (const auto* dots = dynamic_cast<const ui::PageControl*>(&view)) {
        j["currentPage"] = dots->CurrentPage();
        j["numberOfPages"] = dots->NumberOfPages();
    }
    if (const auto* player = dynamic_cast<const media::AnimationView*>(&view)) {
        j["animationName"] = player->AnimationName();
        j["animationFrame"] = player->CurrentFrame();
        j["playing"] = player->IsPlaying();
    }
    if (const auto* key = dynamic_cast<const controls::CalcButton*>(&view))
        j["pressedLook"] = key->ShowsPressedLook();
    if (const auto* sw = dynamic_cast<const ui::Switch*>(&view)) j["on"] = sw->IsOn();
    if (const auto* st = dynamic_cast<const ui::Stepper*>(&view)) {
        j["value"] = st->Value();
        j["minimum"] = st->Minimum();
        j["maximum"] = st->Maximum();
    }
    if (const auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) {
        using A = ui::TableViewCell::AccessoryType;
        // A custom accessory view wins over the accessory type; a type other than these two is
        // reported as "none".
        const char* accessory = cell->AccessoryView()                                 ? "view"
                                : cell->GetAccessoryType() == A::kDisclosureIndicator ? "disclosure"
                                : cell->GetAccessoryType() == A::kCheckmark           ? "checkmark"
                                                                                      : "none";
        j["accessory"] = accessory;
        j["selected"] = cell->IsSelected();
        j["focused"] = cell->IsFocused();
        if (const auto& content = cell->ContentConfiguration()) j["text"] = content->text;
    }
    // A bar button with keyboard focus.
    if (const auto* control = dynamic_cast<const ui::Control*>(&view))
        if (auto bar = std::dynamic_pointer_cast<ui::NavigationBar>(view.Superview()))
            j["focused"] = bar->FocusedButton().get() == control;
    if (const auto* image = dynamic_cast<const ui::ImageView*>(&view)) {
        const auto& shown = image->Image();
        // JSON null covers both no image and an image without a name.
        j["image"] =
            shown && !shown->Name().empty() ? nlohmann::json(shown->Name()) : nlohmann::json();
    }
    // Begins as an explicit array, so a view without children gives [] and not null. Hidden views
    // are listed too, with their hidden flag set.
    auto subviews = nlohmann::json::array();
    for (const auto& s : view.Subviews()) subviews.push_back(Describe(*s, window));
    j["subviews"] = std::move(subviews);
    return j;
}

bool ViewDump::Write(const ui::Window& window, const std::string& path, std::string* error) {
    // Indents by one space and leaves non-ASCII text as UTF-8. The replace handler puts U+FFFD in
    // place of invalid UTF-8 bytes in a text; the default handler would throw and lose the whole
    // dump.
    std::string text =
        Describe(window, window).dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += "\n";
    std::error_code ec;
    if (core::AtomicFile::Write(path, text, &ec)) return true;
    // The message is set only on failure, and the caller may pass null if it does not want it.
    if (error) *error = ec.message();
    return false;
}
