#include "webinstaller/DpiUtils.h"

#include "common/ScopedHandles.h"
#include "common/SystemLibrary.h"
#include "logging/Log.h"

namespace DpiUtils {

namespace {

// Written on the UI thread only.
int cachedDpi = 0;

// Newer user32 functions are looked up at run time, so that older systems still start.
template <typename Function>
Function findFunction(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int screenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

void setDpiAwareness() {
    using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);

    bool awarenessSet = false;
    common::UniqueModule user32(loadSystemLibrary(L"user32.dll"));
    if (!user32) {
        LOG_ERROR("Cannot load user32 lib");
    } else {
        if (const auto setContext = findFunction<SetContextFunction>(user32.get(), "SetProcessDpiAwarenessContext")) {
            awarenessSet = setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) == TRUE;
        }
        user32.reset();
    }
    if (awarenessSet) {
        return;
    }
    LOG_ERROR("Unable to set DPI Awarness context PerMonitorV2, fallback to ProcessDpiAware");
    SetProcessDPIAware();
}

int getDpiForWindow(HWND window) {
    using GetDpiFunction = UINT(WINAPI*)(HWND);

    // Each window is asked: the scale may have changed since an earlier window was made.
    common::UniqueModule user32(loadSystemLibrary(L"user32.dll"));
    if (!user32) {
        LOG_ERROR("Cannot load user32 lib");
    } else if (const auto getDpi = findFunction<GetDpiFunction>(user32.get(), "GetDpiForWindow")) {
        if (const int dpi = static_cast<int>(getDpi(window)); dpi != 0) {
            cachedDpi = dpi;
            return dpi;
        }
    }
    user32.reset();

    if (cachedDpi == 0) {
        LOG_ERROR("Function doesn't exist, using main monitor DPI value");
        cachedDpi = screenDpi();
    }
    return cachedDpi;
}

void disableDialogDpiScaling(HWND dialog) {
    using SetBehaviorFunction = BOOL(WINAPI*)(HWND, int, int);
    // DDC_DISABLE_ALL: no font rescaling, no resizing, no control repositioning by the dialog
    // manager; the dialog lays itself out at WM_DPICHANGED.
    constexpr int disableAll = 0x0001;

    common::UniqueModule user32(loadSystemLibrary(L"user32.dll"));
    if (!user32) {
        return;
    }
    if (const auto setBehavior = findFunction<SetBehaviorFunction>(user32.get(), "SetDialogDpiChangeBehavior")) {
        if (!setBehavior(dialog, disableAll, disableAll)) {
            LOG_ERROR("Could not turn off the dialog manager's scaling");
        }
    }
}

int getSystemMetricsForDpi(int index, int dpi) {
    using GetMetricsFunction = int(WINAPI*)(int, UINT);

    common::UniqueModule user32(loadSystemLibrary(L"user32.dll"));
    if (!user32) {
        LOG_ERROR("Cannot load user32 lib");
        return 0;
    }
    if (const auto getMetrics = findFunction<GetMetricsFunction>(user32.get(), "GetSystemMetricsForDpi")) {
        LOG_INFO("Function exists, getting proper metrics for DPI");
        return getMetrics(index, static_cast<UINT>(dpi));
    }
    LOG_ERROR("Function doesn't exist, using non DPI aware fallback function to get the metrics");
    return GetSystemMetrics(index);
}

int scale(int value, int dpi) { return MulDiv(value, dpi, 96); }

POINT scalePoint(POINT point, int dpi) { return POINT{scale(point.x, dpi), scale(point.y, dpi)}; }

RECT scaleRect(RECT rect, int dpi) {
    return RECT{scale(rect.left, dpi), scale(rect.top, dpi), scale(rect.right, dpi), scale(rect.bottom, dpi)};
}

}  // namespace DpiUtils
