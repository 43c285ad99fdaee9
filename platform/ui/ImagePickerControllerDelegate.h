#pragma once

namespace ui {

class ImagePickerController;
struct PickedMedia;

// Hears how a photo picker ended.
class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    // A photo was chosen; `media` holds its edited (cropped) image when editing was allowed.
    virtual void DidFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) = 0;
    // The user gave up. Default: the picker closes.
    virtual void DidCancel(ImagePickerController& picker);
};

}  // namespace ui
