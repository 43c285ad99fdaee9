/*
 * Creates pickers through one replaceable factory shared by the whole program, and passes each
 * picker's outcome to its delegate; with no factory installed, Make() returns null.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/ui/ImagePickerControllerDelegate.h"

namespace ui {

namespace {

ImagePickerController::Factory& InstalledFactory() {
    static ImagePickerController::Factory factory;
    return factory;
}

}  // namespace

void ImagePickerControllerDelegate::DidCancel(ImagePickerController& picker) {
    picker.Dismiss(true);
}

void ImagePickerController::SetFactory(Factory factory) {
    InstalledFactory() = std::move(factory);
}

std::shared_ptr<ImagePickerController> ImagePickerController::Make() {
    return InstalledFactory() ? InstalledFactory()() : nullptr;
}

void ImagePickerController::Finish(const PickedMedia& media) {
    // The lock keeps the delegate alive during the call; if it is already gone, the outcome is
    // dropped silently.
    if (auto d = delegate.lock()) d->DidFinishPickingMedia(*this, media);
}

void ImagePickerController::Cancel() {
    if (auto d = delegate.lock()) d->DidCancel(*this);
}

}  // namespace ui
