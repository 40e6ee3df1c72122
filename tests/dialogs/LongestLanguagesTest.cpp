// The three languages with the longest texts of the two dialogs, at 96 and 144 DPI: every text
// fits, the buttons stay inside the window. Screenshots longest-<language>-<dialog>-<dpi>.png
// are left for a look.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "localization/ResourceText.h"
#include "resources/ResourceIds.h"
#include "webinstaller/DpiUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::ModalScript;

const char* const longestLanguages[] = {"Serbian", "Croatian", "Slovenian"};

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

std::wstring wide(const std::string& narrow) { return std::wstring(narrow.begin(), narrow.end()); }

void useLanguage(const std::string& language) {
    ASSERT_TRUE(LocalizationEngine::instance().initialize(
        [] { return readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML); }, [language] { return language; }));
    ASSERT_EQ(LocalizationEngine::instance().getLoadedLanguageName(), language);
}

// The child's rectangle relative to its dialog's client area.
RECT inClient(HWND dialog, HWND child) {
    RECT rect = dialogtest::windowRect(child);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST(LongestLanguages, FitAt96And144Dpi) {
    if (dialogtest::isChildProcess()) {
        GTEST_SKIP() << "this is the child";
    }
    for (DWORD dpi : {96u, 144u}) {
        EXPECT_EQ(dialogtest::runInChildProcess(L"LongestLanguagesChild.*", dialogtest::WineDisplaySettings{dpi, true}),
                  0u)
            << "see the child's output above";
    }
}

TEST(LongestLanguagesChild, BothDialogsShowEveryText) {
    if (!dialogtest::isChildProcess()) {
        GTEST_SKIP() << "runs only in a child started at 96 or 144 DPI";
    }
    dialogtest::ensureUiEnvironment();
    for (const char* language : longestLanguages) {
        useLanguage(language);
        for (bool isExeInstall : {true, false}) {
            ConfirmDialog confirm(ConfirmDialogParams{
                text(isExeInstall ? "UninstallConfirmContent" : "UninstallConfirmContentMSI"),
                text(isExeInstall ? "UninstallButtonText" : "OpenControlPanelButtonText"), isExeInstall});
            ModalScript script([&confirm] { return confirm.hwnd(); },
                               {[&] {
                                    using namespace dialogtest;
                                    const int dpi = DpiUtils::getDpiForWindow(confirm.hwnd());
                                    const RECT action = inClient(confirm.hwnd(), confirm.actionButtonWindow());
                                    const RECT cancel = inClient(confirm.hwnd(), confirm.cancelButtonWindow());
                                    EXPECT_GE(action.left, DpiUtils::scale(18, dpi)) << language;
                                    // Whichever button painted first, the action button keeps its gap to Cancel.
                                    EXPECT_EQ(cancel.left - action.right, DpiUtils::scale(8, dpi)) << language;
                                    EXPECT_GE(widthOf(action), static_cast<int>(captionWidth(
                                        text(isExeInstall ? "UninstallButtonText" : "OpenControlPanelButtonText"),
                                        DpiUtils::scale(16, dpi)))) << language;
                                    saveScreenshot(confirm.hwnd(), L"longest-" + wide(language) +
                                                                       (isExeInstall ? L"-confirm-" : L"-msi-") +
                                                                       std::to_wstring(dpi));
                                    pressKey(VK_ESCAPE);
                                }});
            EXPECT_EQ(confirm.DoModal(nullptr), IDCANCEL);
        }

        auto progress = std::make_shared<UninstallDialog>();
        progress->postProgress(80);
        ModalScript script([&progress] { return progress->hwnd(); },
                           {[&] {
                                using namespace dialogtest;
                                const int dpi = DpiUtils::getDpiForWindow(progress->hwnd());
                                saveScreenshot(progress->hwnd(),
                                               L"longest-" + wide(language) + L"-running-" + std::to_wstring(dpi));
                                progress->postFinished();
                            },
                            [&] {
                                using namespace dialogtest;
                                const int dpi = DpiUtils::getDpiForWindow(progress->hwnd());
                                const RECT done = inClient(progress->hwnd(), progress->doneButtonWindow());
                                EXPECT_GE(done.left, DpiUtils::scale(18, dpi)) << language;
                                saveScreenshot(progress->hwnd(),
                                               L"longest-" + wide(language) + L"-finished-" + std::to_wstring(dpi));
                                pressKey(VK_ESCAPE);
                            }});
        EXPECT_EQ(progress->DoModal(nullptr), IDOK);
    }
    LocalizationEngine::instance().initialize();
}

}  // namespace
