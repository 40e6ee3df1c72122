#pragma once

// Whether the user has turned a High Contrast theme on. Tests can answer in the system's place,
// because Wine never reports High Contrast and refuses to turn it on.

#include <functional>

namespace webinstaller {

bool isHighContrastOn();

// An empty function gives the answer back to the system.
void setHighContrastDetectorForTesting(std::function<bool()> detector);

}  // namespace webinstaller
