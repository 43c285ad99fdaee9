/*
 * Keeps a non-owning pointer to the current main screen.
 */
#include "app/controls/MainScreen.h"

namespace controls {

namespace {
MainScreen* shared = nullptr;
}

MainScreen::~MainScreen() {
    // A screen already replaced by another must not clear its successor.
    if (shared == this) shared = nullptr;
}

MainScreen* MainScreen::Shared() {
    return shared;
}

void MainScreen::SetShared(MainScreen* screen) {
    shared = screen;
}

}  // namespace controls
