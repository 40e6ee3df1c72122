// Wine does not move windows between monitors, so a change of scale is made by sending
// WM_DPICHANGED. After it, a dialog must be laid out exactly as one created at the new DPI.
// The system DPI is read once per process: each side runs in a child started at its DPI and
// writes what it saw into the temporary folder, and the parent compares.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/DpiUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using dialogtest::ModalScript;

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

std::wstring layoutPath(const std::string& name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp) + L"TalvoDpiChangeLayout-" + std::wstring(name.begin(), name.end()) + L".txt";
}

void writeLayout(const std::string& name, const std::string& layout) {
    std::ofstream(std::filesystem::path(layoutPath(name)), std::ios::binary) << layout;
}

std::string readLayout(const std::string& name) {
    std::ifstream file(std::filesystem::path(layoutPath(name)), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The window, its client area and every child window with its place and visibility.
std::string describeLayout(HWND dialog) {
    using namespace dialogtest;
    std::ostringstream out;
    const RECT window = windowRect(dialog);
    const RECT client = clientRect(dialog);
    out << "window " << widthOf(window) << "x" << heightOf(window) << ", client " << client.right << "x"
        << client.bottom << "\n";
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = {};
        GetClassNameA(child, className, sizeof(className));
        const RECT place = rectInParent(child);
        out << className << " " << place.left << "," << place.top << " " << widthOf(place) << "x"
            << heightOf(place) << (IsWindowVisible(child) ? " shown" : " hidden") << "\n";
    }
    return out.str();
}

void sendDpiChange(HWND dialog, int dpi, SIZE sizeAt96) {
    const RECT window = dialogtest::windowRect(dialog);
    const RECT suggested{window.left, window.top, window.left + DpiUtils::scale(sizeAt96.cx, dpi),
                         window.top + DpiUtils::scale(sizeAt96.cy, dpi)};
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Records the layout at `dpi` and after a change to the other DPI, for one dialog run.
template <typename Dialog>
void recordAcrossChange(Dialog& dialog, const std::string& name, int dpi, SIZE sizeAt96) {
    const int otherDpi = dpi == 96 ? 144 : 96;
    ModalScript script([&dialog] { return dialog.hwnd(); },
                       {[&] {
                            writeLayout(name + "-" + std::to_string(dpi), describeLayout(dialog.hwnd()));
                            sendDpiChange(dialog.hwnd(), otherDpi, sizeAt96);
                        },
                        [] {},
                        [&] {
                            writeLayout(name + "-" + std::to_string(dpi) + "-to-" + std::to_string(otherDpi),
                                        describeLayout(dialog.hwnd()));
                            dialogtest::saveScreenshot(dialog.hwnd(), std::wstring(name.begin(), name.end()) +
                                                                          L"-" + std::to_wstring(dpi) + L"-to-" +
                                                                          std::to_wstring(otherDpi));
                            dialog.EndDialog(IDOK);
                        }});
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
}

const char* const dialogNames[] = {"confirm", "progress-running", "progress-finished", "progress-incomplete"};

TEST(DpiChange, LaysTheDialogsOutAsIfCreatedAtTheNewDpi) {
    if (dialogtest::isChildProcess()) {
        GTEST_SKIP() << "this is the child";
    }
    for (int dpi : {96, 144}) {
        ASSERT_EQ(dialogtest::runInChildProcess(L"DpiChangeChild.*",
                                                dialogtest::WineDisplaySettings{static_cast<DWORD>(dpi), true}),
                  0u)
            << "see the child's output above";
    }
    for (const char* dialog : dialogNames) {
        const std::string name = dialog;
        const std::string at96 = readLayout(name + "-96");
        const std::string at144 = readLayout(name + "-144");
        ASSERT_FALSE(at96.empty()) << name;
        ASSERT_FALSE(at144.empty()) << name;
        EXPECT_NE(at96, at144) << name;
        EXPECT_EQ(readLayout(name + "-96-to-144"), at144) << name << ": 96 -> 144";
        EXPECT_EQ(readLayout(name + "-144-to-96"), at96) << name << ": 144 -> 96";
    }
}

TEST(DpiChangeChild, RecordsTheLayoutsBeforeAndAfterAChange) {
    if (!dialogtest::isChildProcess()) {
        GTEST_SKIP() << "runs only in a child started at 96 or 144 DPI";
    }
    dialogtest::ensureUiEnvironment();
    const int dpi = DpiUtils::getDpiForWindow(GetDesktopWindow());
    ASSERT_TRUE(dpi == 96 || dpi == 144) << dpi;

    ConfirmDialog confirm(ConfirmDialogParams{text("UninstallConfirmContent"), text("UninstallButtonText"), true});
    recordAcrossChange(confirm, "confirm", dpi, SIZE{400, 188});

    auto running = std::make_shared<UninstallDialog>();
    running->postProgress(40);
    recordAcrossChange(*running, "progress-running", dpi, SIZE{416, 274});

    auto finished = std::make_shared<UninstallDialog>();
    finished->postProgress(80);
    finished->postFinished();
    recordAcrossChange(*finished, "progress-finished", dpi, SIZE{416, 274});

    auto incomplete = std::make_shared<UninstallDialog>();
    incomplete->postProgress(80);
    incomplete->postIncomplete();
    recordAcrossChange(*incomplete, "progress-incomplete", dpi, SIZE{416, 274});
}

}  // namespace
