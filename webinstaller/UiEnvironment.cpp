#include "webinstaller/UiEnvironment.h"

#include "localization/LocalizationEngine.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/UiFontFamilies.h"

#include <gdiplus.h>

UiEnvironment::UiEnvironment() {
    DpiUtils::setDpiAwareness();
    // A failed start is not checked: later GDI+ calls then fail and nothing is drawn.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    fontFamilies = std::make_unique<UiFontFamilies>();
    // Texts must be ready before the first dialog.
    LocalizationEngine::instance().initialize();
}

UiEnvironment::~UiEnvironment() {
    // The families hold GDI+ objects: they go before GDI+ does.
    fontFamilies.reset();
    Gdiplus::GdiplusShutdown(gdiplusToken);
}
