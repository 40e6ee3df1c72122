#include "windowing/WindowClass.h"

#include <map>
#include <string>

namespace windowing {

ATOM registerWindowClass(const wchar_t* className, WNDPROC windowProc) {
    // Windows live on the UI thread only, so the registry of classes needs no lock.
    static std::map<std::wstring, ATOM> registered;
    const auto found = registered.find(className);
    if (found != registered.end()) {
        return found->second;
    }

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    const ATOM atom = RegisterClassExW(&windowClass);
    if (atom != 0) {
        registered.emplace(className, atom);
    }
    return atom;
}

}  // namespace windowing
