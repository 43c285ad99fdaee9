/*
 * Defines the three static hooks, each an empty std::function until something assigns it.
 */
#include "app/scribble/ScribbleServices.h"

namespace scribble {

ScribbleServices::ShareMenuProvider ScribbleServices::ShareMenuElements;
ScribbleServices::TutorialPresenter ScribbleServices::ShowTutorial;
ScribbleServices::StoreOpener ScribbleServices::OpenPageStore;

}  // namespace scribble
