// What the dialogs cost the UI thread, at 96 and 144 DPI, measured in one run:
// - laying out the MSI explanation as a label, in Arabic (right to left) against English;
// - one progress step of the progress dialog: the posted report handled and everything
//   repainted at once, with the spread of the steps;
// - a focus change (the bar loses and regains the focus) and an activation change (another
//   window is activated, then the dialog again) in the progress dialog, handled and repainted;
// - a change of scale in the MSI confirm dialog, handled and repainted, in Arabic against English.
// The parent runs itself once per DPI with the prefix's LogPixels set, and puts it back.
#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"
#include "dialogs/UninstallMessages.h"
#include "localization/LocalizationEngine.h"
#include "localization/ResourceText.h"
#include "resources/ResourceIds.h"
#include "webinstaller/ColorScheme.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/Label.h"
#include "webinstaller/UiEnvironment.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double nowMilliseconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void useLanguage(const std::string& language) {
    LocalizationEngine::instance().initialize(
        [] { return readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML); }, [language] { return language; });
}

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

double labelLayoutMilliseconds(const std::string& language, int dpi) {
    useLanguage(language);
    const bool rightToLeft = LocalizationEngine::instance().isRightToLeft();
    const HWND host = CreateWindowExW(rightToLeft ? WS_EX_LAYOUTRTL : 0, L"STATIC", L"", WS_POPUP, 0, 0, 600, 400,
                                      nullptr, nullptr, nullptr, nullptr);
    const std::wstring content = text("UninstallConfirmContentMSI");
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        const double start = nowMilliseconds();
        webinstaller::Label label(host, content, DpiUtils::scale(14, dpi), DpiUtils::scale(18, dpi),
                                  DpiUtils::scale(75, dpi), DpiUtils::scale(364, dpi), SecondaryColors.labelText, dpi,
                                  false);
        times.push_back(nowMilliseconds() - start);
    }
    DestroyWindow(host);
    return median(times);
}

// The spread of a set of times: lowest, quartiles, median, highest.
struct Spread {
    double lowest = 0;
    double lowerQuartile = 0;
    double median = 0;
    double upperQuartile = 0;
    double highest = 0;
};

Spread spreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    const auto at = [&values](double fraction) {
        return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
    };
    spread.lowest = values.front();
    spread.lowerQuartile = at(0.25);
    spread.median = at(0.5);
    spread.upperQuartile = at(0.75);
    spread.highest = values.back();
    return spread;
}

void printSpread(int dpi, const char* what, const Spread& spread) {
    std::printf("%d DPI: %s: median %.1f ms (lowest %.1f, quartiles %.1f-%.1f, highest %.1f)\n", dpi, what,
                spread.median, spread.lowest, spread.lowerQuartile, spread.upperQuartile, spread.highest);
}

// Calls `change` with 0, 1, 2, ... once per tick while a progress dialog is shown, and times
// each call together with the repaint it causes. The first calls pay for the first paint's
// caches and are left out.
std::vector<double> timedInProgressDialog(int count, void (*change)(UninstallDialog& dialog, int index)) {
    useLanguage("English");
    static UninstallDialog* running = nullptr;
    static std::vector<double> times;
    static int index = 0;
    static int total = 0;
    static void (*changing)(UninstallDialog&, int) = nullptr;
    constexpr int warmUp = 5;
    auto dialog = std::make_shared<UninstallDialog>();
    running = dialog.get();
    times.clear();
    index = 0;
    total = count + warmUp;
    changing = change;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        const HWND window = running->hwnd();
        if (window == nullptr || !IsWindowVisible(window)) {
            return;
        }
        if (index >= total) {
            running->EndDialog(IDOK);
            return;
        }
        const double start = nowMilliseconds();
        changing(*running, index);
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        const double took = nowMilliseconds() - start;
        if (index++ >= warmUp) {
            times.push_back(took);
        }
    });
    dialog->DoModal(nullptr);
    KillTimer(nullptr, timer);
    return times;
}

Spread progressStepMilliseconds() {
    return spreadOf(timedInProgressDialog(40, [](UninstallDialog& dialog, int index) {
        SendMessageW(dialog.hwnd(), WM_UNINSTALL_PROGRESS, static_cast<WPARAM>(index % 100 + 1), 0);
    }));
}

Spread focusChangeMilliseconds() {
    return spreadOf(timedInProgressDialog(30, [](UninstallDialog& dialog, int index) {
        SetFocus(index % 2 == 0 ? nullptr : dialog.progressBarWindow());
    }));
}

// Another window of the program takes the activation, then the dialog again.
Spread activationChangeMilliseconds() {
    static HWND other = nullptr;
    other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                            nullptr);
    const Spread spread = spreadOf(timedInProgressDialog(30, [](UninstallDialog& dialog, int index) {
        SetActiveWindow(index % 2 == 0 ? other : dialog.hwnd());
    }));
    DestroyWindow(other);
    return spread;
}

// Each change goes to the other scale and back, so every one rebuilds the whole dialog.
double dpiChangeMilliseconds(const std::string& language, int dpi) {
    useLanguage(language);
    static ConfirmDialog* running = nullptr;
    static std::vector<double> changes;
    static int baseDpi = 96;
    baseDpi = dpi;
    changes.clear();
    ConfirmDialogParams params;
    params.isExeInstall = false;
    params.content = text("UninstallConfirmContentMSI");
    params.actionText = text("OpenControlPanelButtonText");
    ConfirmDialog dialog(params);
    running = &dialog;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
        const HWND window = running->hwnd();
        if (window == nullptr || !IsWindowVisible(window)) {
            return;
        }
        if (changes.size() >= 12) {
            running->EndDialog(IDCANCEL);
            return;
        }
        const int next = changes.size() % 2 == 0 ? (baseDpi == 96 ? 144 : 96) : baseDpi;
        RECT windowRect{};
        GetWindowRect(window, &windowRect);
        const RECT suggested{windowRect.left, windowRect.top, windowRect.left + DpiUtils::scale(420, next),
                             windowRect.top + DpiUtils::scale(260, next)};
        const double start = nowMilliseconds();
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
        RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        changes.push_back(nowMilliseconds() - start);
    });
    dialog.DoModal(nullptr);
    KillTimer(nullptr, timer);
    return median(changes);
}

int runChild() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    UiEnvironment environment;
    const int dpi = DpiUtils::getDpiForWindow(GetDesktopWindow());
    const double arabic = labelLayoutMilliseconds("Arabic", dpi);
    const double english = labelLayoutMilliseconds("English", dpi);
    const Spread step = progressStepMilliseconds();
    const Spread focusChange = focusChangeMilliseconds();
    const Spread activationChange = activationChangeMilliseconds();
    const double arabicChange = dpiChangeMilliseconds("Arabic", dpi);
    const double englishChange = dpiChangeMilliseconds("English", dpi);
    std::printf("%d DPI: MSI explanation laid out: Arabic %.1f ms, English %.1f ms, Arabic/English %.1f\n", dpi,
                arabic, english, arabic / std::max(english, 0.001));
    printSpread(dpi, "progress step handled and repainted", step);
    printSpread(dpi, "focus change in the progress dialog, repainted", focusChange);
    printSpread(dpi, "activation change of the progress dialog, repainted", activationChange);
    std::printf("%d DPI: MSI dialog's change of scale handled and repainted: Arabic %.1f ms, English %.1f ms, "
                "Arabic/English %.1f\n",
                dpi, arabicChange, englishChange, arabicChange / std::max(englishChange, 0.001));
    return 0;
}

void setLogPixels(const DWORD* value) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    if (value != nullptr) {
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof(DWORD));
    } else {
        RegDeleteValueW(key, L"LogPixels");
    }
    RegCloseKey(key);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "child") == 0) {
        return runChild();
    }
    DWORD previous = 0;
    DWORD size = sizeof(previous);
    const bool hadValue = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD,
                                       nullptr, &previous, &size) == ERROR_SUCCESS;
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    for (DWORD dpi : {96u, 144u}) {
        setLogPixels(&dpi);
        std::wstring commandLine = L"\"" + std::wstring(program) + L"\" child";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        std::fflush(stdout);
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process)) {
            WaitForSingleObject(process.hProcess, 5 * 60 * 1000);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    setLogPixels(hadValue ? &previous : nullptr);
    return 0;
}
