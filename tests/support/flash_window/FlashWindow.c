/* What the window watch of the quiet-run tests must catch, and what it must give up on:
 *   FlashWindow.exe flash   shows a window for 20 ms, then ends
 *   FlashWindow.exe hang    shows nothing and never ends */
#include <windows.h>

static void pumpMessagesFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    MSG message;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        // Waiting for messages is where Wine hands its X requests to the server.
        MsgWaitForMultipleObjects(0, NULL, FALSE, (DWORD)(end - now), QS_ALLINPUT);
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)previous;
    (void)show;
    if (lstrcmpiW(commandLine, L"hang") == 0) {
        Sleep(INFINITE);
    }
    // A class that draws nothing, and a window made hidden: what is timed is the showing alone.
    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"TalvoFlash";
    if (RegisterClassW(&windowClass) == 0) {
        return 1;
    }
    HWND window = CreateWindowExW(0, L"TalvoFlash", L"flash", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, NULL, NULL,
                                  instance, NULL);
    if (window == NULL) {
        return 1;
    }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    pumpMessagesFor(20);
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
    // Messages make Wine send what it holds to the X server; the process stays a moment so
    // that its end cannot be what takes the window away.
    pumpMessagesFor(1000);
    return 0;
}
