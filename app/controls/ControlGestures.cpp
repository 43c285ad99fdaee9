/*
 * Creates each recognizer through one helper, which stores it in its member, sets this object as
 * delegate and returns it. The object must already be held by a shared_ptr, or weak_from_this
 * yields an empty delegate.
 */
#include "app/controls/ControlGestures.h"

namespace controls {

namespace {
template <class T>
std::shared_ptr<T> Made(std::shared_ptr<T>& field, ui::GestureRecognizer::Action action,
                        std::weak_ptr<ui::GestureRecognizerDelegate> delegate) {
    field = std::make_shared<T>(std::move(action));
    field->SetDelegate(std::move(delegate));
    return field;
}
}  // namespace

std::shared_ptr<ui::PanGestureRecognizer> ControlGestures::MakeTapeDragGesture(
    ui::GestureRecognizer::Action action) {
    return Made(TapeDragGesture, std::move(action), weak_from_this());
}

std::shared_ptr<ui::PanGestureRecognizer> ControlGestures::MakePanDisplayGesture(
    ui::GestureRecognizer::Action action) {
    return Made(PanDisplayGesture, std::move(action), weak_from_this());
}

std::shared_ptr<ui::SwipeGestureRecognizer> ControlGestures::MakeBackspaceGesture(
    ui::GestureRecognizer::Action action) {
    return Made(BackspaceGesture, std::move(action), weak_from_this());
}

bool ControlGestures::ShouldRequireFailureOf(ui::GestureRecognizer& recognizer,
                                             ui::GestureRecognizer& other) {
    // Until both recognizers exist the answer is false. Comparing by address means that a
    // recognizer replaced by a later Make call no longer matches.
    return PanDisplayGesture && BackspaceGesture && &recognizer == PanDisplayGesture.get() &&
           &other == BackspaceGesture.get();
}

}  // namespace controls
