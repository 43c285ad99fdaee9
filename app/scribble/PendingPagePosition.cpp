/*
 * Holds the launch page position, zero until something writes it.
 */
#include "app/scribble/PendingPagePosition.h"

namespace scribble {

int64_t PendingPagePosition = 0;

}  // namespace scribble
