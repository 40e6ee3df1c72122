#include "webinstaller/FramelessCaption.h"

#include "webinstaller/DpiUtils.h"

LRESULT extendClientOverCaption(HWND window, BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    return extendClientOverCaption(window, calcValidRects, params, DpiUtils::getDpiForWindow(window));
}

LRESULT extendClientOverCaption(HWND window, BOOL calcValidRects, NCCALCSIZE_PARAMS* params, int dpi) {
    if (!calcValidRects) {
        return DefWindowProcW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(params));
    }
    const int frameX = DpiUtils::getSystemMetricsForDpi(SM_CXFRAME, dpi);
    const int frameY = DpiUtils::getSystemMetricsForDpi(SM_CYFRAME, dpi);
    const int padding = DpiUtils::getSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);

    RECT& client = params->rgrc[0];
    client.left += frameX + padding;
    client.right -= frameX + padding;
    client.bottom -= frameY + padding;
    return 0;
}
