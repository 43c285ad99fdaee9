#pragma once

#include <functional>

namespace ui {

class Window;

// The platform's rating request. A desktop has no in-app rating prompt: the default handler
// shows nothing and writes one trace line, "review requested". A distribution channel that can
// take a rating would connect here.
class StoreReview {
  public:
    using Handler = std::function<void(Window&)>;

    static void RequestReview(Window& window);
    // Replaces the handler (tests record requests); an empty one restores the default.
    static void SetHandler(Handler handler);
};

}  // namespace ui
