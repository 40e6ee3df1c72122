#include "webinstaller/HighContrast.h"

#include <windows.h>

#include <utility>

namespace webinstaller {

namespace {

std::function<bool()>& detectorForTesting() {
    static std::function<bool()> detector;
    return detector;
}

bool systemReportsHighContrast() {
    HIGHCONTRASTW highContrast{};
    highContrast.cbSize = sizeof(highContrast);
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(highContrast), &highContrast, 0)) {
        return false;
    }
    return (highContrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

bool isHighContrastOn() {
    const auto& detector = detectorForTesting();
    return detector ? detector() : systemReportsHighContrast();
}

void setHighContrastDetectorForTesting(std::function<bool()> detector) { detectorForTesting() = std::move(detector); }

}  // namespace webinstaller
