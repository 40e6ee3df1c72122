// The baseline of first_window_benchmark.sh: a plain Win32 window with a static text, nothing
// of the program's own. It stays on screen for the milliseconds given and ends by itself, so a
// benchmark that misses it does not leave it behind.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

constexpr UINT_PTR closeTimer = 1;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    if (commandLine == nullptr || !std::iswdigit(commandLine[0])) {
        std::printf("bench_bare_window: the baseline of benchmarks/dialogs/first_window_benchmark.sh\n");
        return 0;
    }
    const UINT shownMilliseconds = static_cast<UINT>(std::wcstoul(commandLine, nullptr, 10));

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"BareWindowBenchmark";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Bare window benchmark",
                                        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 240, nullptr,
                                        nullptr, instance, nullptr);
    CreateWindowExW(0, L"STATIC", L"A plain window with a static text.", WS_CHILD | WS_VISIBLE, 20, 20, 400, 24,
                    window, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetTimer(window, closeTimer, shownMilliseconds, nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
