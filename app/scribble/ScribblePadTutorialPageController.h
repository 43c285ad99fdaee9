#pragma once

#include "app/onboarding/TagsTextTransformPageController.h"

namespace scribble {

// One page of the scribble pad tutorial: its labels carry the onboarding tag language. The
// screen "ScribblePadTutorial" makes and lays out the five of them.
class ScribblePadTutorialPageController : public settings::TagsTextTransformPageController {};

}  // namespace scribble
