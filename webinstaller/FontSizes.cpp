#include "webinstaller/FontSizes.h"

#include "webinstaller/DpiUtils.h"

FontSizes makeFontSizes(int dpi) {
    return FontSizes{DpiUtils::scale(12, dpi), DpiUtils::scale(14, dpi), DpiUtils::scale(16, dpi),
                     DpiUtils::scale(20, dpi), DpiUtils::scale(26, dpi)};
}
