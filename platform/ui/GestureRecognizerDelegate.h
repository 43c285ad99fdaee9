#pragma once

namespace ui {

class GestureRecognizer;
class Touch;

// Optional hooks a recognizer asks before it acts. Defaults are the platform's behaviour.
class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool ShouldBegin(GestureRecognizer&) { return true; }
    virtual bool ShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool ShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
    // `recognizer` waits for `other` to fail before it begins.
    virtual bool ShouldRequireFailureOf(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
    virtual bool ShouldBeRequiredToFailBy(GestureRecognizer&, GestureRecognizer& /*other*/) {
        return false;
    }
};

}  // namespace ui
