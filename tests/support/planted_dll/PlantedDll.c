/* A stand-in for a system DLL, planted beside the program by the DLL-planting test. When any
 * process loads it, it appends its own path to %TALVO_PLANT_LOG% and stays loaded. It uses
 * kernel32 only, which is safe inside DllMain. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) {
        return TRUE;
    }
    WCHAR logPath[MAX_PATH];
    WCHAR ownPath[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"TALVO_PLANT_LOG", logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return TRUE;
    }
    DWORD ownLength = GetModuleFileNameW(instance, ownPath, MAX_PATH);
    HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    if (log == INVALID_HANDLE_VALUE) {
        return TRUE;
    }
    char line[MAX_PATH * 3 + 2];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, ownPath, (int)ownLength, line, MAX_PATH * 3, NULL, NULL);
    line[bytes] = '\n';
    DWORD written = 0;
    WriteFile(log, line, (DWORD)bytes + 1, &written, NULL);
    CloseHandle(log);
    return TRUE;
}
