#pragma once

// Usage:
//   auto picker = ui::ImagePickerController::Make();   // null: no photo picker on this system
//   picker->allowsEditing = true;
//   picker->delegate = self;
//   presenter.Present(picker, true);
// A screen that lets the user pick a photo. The desktop has none of its own, so Make() gives
// one only where a factory was installed (tests); an implementation reports its outcome with
// Finish() or Cancel().

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace gfx {
class Bitmap;
}

namespace ui {

class ImagePickerControllerDelegate;

// What a picker hands back.
struct PickedMedia {
    std::shared_ptr<const gfx::Bitmap> editedImage;  // none when there is no edited image
};

class ImagePickerController : public ViewController {
  public:
    enum class SourceType { kPhotoLibrary, kCamera };
    using Factory = std::function<std::shared_ptr<ImagePickerController>()>;

    // Installs (or, with an empty factory, removes) what Make() builds.
    static void SetFactory(Factory factory);
    static std::shared_ptr<ImagePickerController> Make();

    SourceType sourceType = SourceType::kPhotoLibrary;
    bool allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // The implementation's side: tells the delegate.
    void Finish(const PickedMedia& media);
    void Cancel();
};

}  // namespace ui
