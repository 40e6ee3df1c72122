// The uninstaller as built, except that its controller fails at the first progress report of
// the uninstall, on the worker thread: TALVO_CRASH_KIND "fault" writes through a null pointer,
// "throw" lets a C++ exception escape the thread. It shows what a real crash in the run leaves.

#include "uninstaller/flows/UninstallController.h"
#include "uninstaller/start/RunApplication.h"

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::wstring crashKind() {
    wchar_t value[32] = {};
    const DWORD length = GetEnvironmentVariableW(L"TALVO_CRASH_KIND", value, 32);
    return length > 0 && length < 32 ? std::wstring(value, length) : std::wstring(L"fault");
}

class CrashingController : public uninstaller::UninstallController {
public:
    void onProgress(int) override {
        if (crashKind() == L"throw") {
            throw std::runtime_error("deliberate failure in the uninstall");
        }
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR rawCommandLine, int) {
    prepareSafeDllSearch();
    return runProgramWith(std::make_shared<CrashingController>(), rawCommandLine != nullptr ? rawCommandLine : L"");
}
