// Measures, from another process, how long the progress dialog takes to answer a message
// while the uninstall runs. Started by responsiveness_benchmark.sh with the number of seconds
// to watch; prints the idle median, the longest answer while working, and their ratio.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The progress dialog's title in English; the confirm dialog, titled "Talvo", may still be
// on its way out when the progress dialog opens.
const wchar_t* const kProgressDialogTitle = L"Talvo uninstaller";

struct Search {
    DWORD ownProcess;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->ownProcess && IsWindowVisible(window) && std::wcscmp(className, L"#32770") == 0 &&
        std::wcscmp(title, kProgressDialogTitle) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND findProgressDialog() {
    Search search{GetCurrentProcessId(), nullptr};
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

double millisecondsSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("ResponsivenessProbe: run through benchmarks/ui_probe/responsiveness_benchmark.sh\n");
        return 0;
    }
    const double watchMilliseconds = 1000.0 * std::atof(argv[1]);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER begin;
    QueryPerformanceCounter(&begin);

    HWND dialog = nullptr;
    while (dialog == nullptr && millisecondsSince(begin, frequency) < watchMilliseconds) {
        dialog = findProgressDialog();
        Sleep(5);
    }
    if (dialog == nullptr) {
        std::printf("no dialog window found\n");
        return 1;
    }
    std::vector<double> answers;
    while (IsWindow(dialog) && millisecondsSince(begin, frequency) < watchMilliseconds) {
        LARGE_INTEGER sent;
        QueryPerformanceCounter(&sent);
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) {
            break;
        }
        answers.push_back(millisecondsSince(sent, frequency));
        Sleep(2);
    }
    if (answers.empty()) {
        std::printf("the dialog answered no message\n");
        return 1;
    }
    std::vector<double> sorted = answers;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double longest = sorted.back();
    std::printf("messages answered: %zu\n", answers.size());
    std::printf("median answer: %.3f ms, longest answer: %.3f ms, longest/median: %.1f\n", median, longest,
                longest / std::max(median, 0.001));
    return 0;
}
