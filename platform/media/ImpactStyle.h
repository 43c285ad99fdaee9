#pragma once

namespace media {

// How strong an impact pulse feels.
enum class ImpactStyle { kLight, kMedium, kHeavy };

}  // namespace media
