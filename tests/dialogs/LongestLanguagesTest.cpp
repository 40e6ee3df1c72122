// Every language of the string table, the three with the longest texts first, at 96 and 144
// DPI: every text fits across and down (no line of the explanation runs at the height of the
// buttons), the buttons keep the side margin of the text above them, and the font's line fits
// a button's pill.
// Screenshots longest-<language>-<dialog>-<dpi>.png are left for a look.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "localization/ResourceText.h"
#include "resources/ResourceIds.h"
#include "webinstaller/DpiUtils.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/RightToLeftLine.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using dialogtest::ModalScript;

const char* const longestLanguages[] = {"Serbian", "Croatian", "Slovenian"};

// The longest first, then the rest of the table.
std::vector<std::string> languagesToCheck() {
    std::vector<std::string> languages(std::begin(longestLanguages), std::end(longestLanguages));
    const auto table = readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML);
    const nlohmann::json parsed = table ? nlohmann::json::parse(*table) : nlohmann::json::object();
    {
        for (const auto& [language, texts] : parsed.items()) {
            if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
                languages.push_back(language);
            }
        }
    }
    return languages;
}

// Where a child window lies in its dialog as seen on screen, mirrored or not.
RECT seenInWindow(HWND dialog, HWND child) {
    const RECT outer = dialogtest::windowRect(dialog);
    const RECT inner = dialogtest::windowRect(child);
    return RECT{inner.left - outer.left, inner.top - outer.top, inner.right - outer.left, inner.bottom - outer.top};
}

// Rows from the buttons' top down to the bottom edge hold nothing but the buttons: a text that
// ran this low would be drawn beside or under them.
bool onlyButtonsAtTheirHeight(HWND dialog, const RECT& first, const RECT& second, int dpi) {
    auto picture = dialogtest::captureWindow(dialog);
    const int margin = DpiUtils::scale(4, dpi);
    const int buttonsLeft = std::min(first.left, second.left) - margin;
    const int buttonsRight = std::max(first.right, second.right) + margin;
    const int width = static_cast<int>(picture->GetWidth());
    const int height = static_cast<int>(picture->GetHeight());
    for (int y = std::min(first.top, second.top); y < height - margin; ++y) {
        for (int x = DpiUtils::scale(10, dpi); x < width - DpiUtils::scale(10, dpi); ++x) {
            if ((x < buttonsLeft || x >= buttonsRight) && dialogtest::pixelAt(*picture, x, y) != RGB(0, 0, 0)) {
                ADD_FAILURE() << "ink at " << x << "," << y << " beside the buttons";
                return false;
            }
        }
    }
    return true;
}

// How wide a button caption is drawn: a right-to-left one as GDI joins and orders it.
float shownCaptionWidth(const std::wstring& caption, int fontSize) {
    if (!LocalizationEngine::instance().isRightToLeft()) {
        return dialogtest::captionWidth(caption, fontSize);
    }
    const auto font = createUiFont(fontSize, uiFontStyle(false));
    return measureRightToLeftLine(caption, *font);
}

// The height of one line of the UI font, as text is laid out, at a pixel size.
float lineCellHeight(int sizePixels) {
    Gdiplus::FontFamily family(L"Segoe UI");
    const float em = family.GetEmHeight(Gdiplus::FontStyleRegular);
    const float cell = family.GetCellAscent(Gdiplus::FontStyleRegular) + family.GetCellDescent(Gdiplus::FontStyleRegular);
    return em > 0 ? cell * static_cast<float>(sizePixels) / em : 0.0f;
}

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
    // The test run checks each scale in a CTest entry of its own, side by side with the others;
    // started by hand, the program checks both.
    std::vector<DWORD> scales{96u, 144u};
    if (const char* only = std::getenv("TALVO_LONGEST_LANGUAGES_DPI")) {
        scales = {static_cast<DWORD>(std::strtoul(only, nullptr, 10))};
        ASSERT_TRUE(scales[0] == 96u || scales[0] == 144u) << "TALVO_LONGEST_LANGUAGES_DPI is 96 or 144";
    }
    for (DWORD dpi : scales) {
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
    {
        // A caption's line must fit inside its pill, or its descenders are cut.
        const int dpi = DpiUtils::getDpiForWindow(GetDesktopWindow());
        const int pillHeight = DpiUtils::scale(32, dpi) - 2 * DpiUtils::scale(1, dpi);
        EXPECT_LE(lineCellHeight(DpiUtils::scale(16, dpi)), static_cast<float>(pillHeight))
            << "the Segoe UI line is taller than a button";
    }
    for (const std::string& language : languagesToCheck()) {
        SCOPED_TRACE(language);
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
                                    EXPECT_GE(action.left, DpiUtils::scale(18, dpi))
                                        << language << ": the action button reaches into the side margin";
                                    // Whichever button painted first, the action button keeps its gap to Cancel.
                                    EXPECT_EQ(cancel.left - action.right, DpiUtils::scale(8, dpi)) << language;
                                    EXPECT_GE(widthOf(action), static_cast<int>(shownCaptionWidth(
                                        text(isExeInstall ? "UninstallButtonText" : "OpenControlPanelButtonText"),
                                        DpiUtils::scale(16, dpi)))) << language;
                                    EXPECT_TRUE(onlyButtonsAtTheirHeight(
                                        confirm.hwnd(), seenInWindow(confirm.hwnd(), confirm.actionButtonWindow()),
                                        seenInWindow(confirm.hwnd(), confirm.cancelButtonWindow()), dpi))
                                        << "the explanation runs down to the buttons";
                                    saveScreenshot(confirm.hwnd(), L"longest-" + wide(language) +
                                                                       (isExeInstall ? L"-confirm-" : L"-msi-") +
                                                                       std::to_wstring(dpi));
                                    pressKey(VK_ESCAPE);
                                }});
            EXPECT_EQ(confirm.DoModal(nullptr), IDCANCEL);
        }

        // One dialog shows the run, the incomplete ending, and after Try again the finished one.
        auto progress = std::make_shared<UninstallDialog>();
        progress->postProgress(80);
        ModalScript script(
            [&progress] { return progress->hwnd(); },
            {[&] {
                 using namespace dialogtest;
                 const int dpi = DpiUtils::getDpiForWindow(progress->hwnd());
                 saveScreenshot(progress->hwnd(), L"longest-" + wide(language) + L"-running-" + std::to_wstring(dpi));
                 progress->postIncomplete();
             },
             [&] {
                 using namespace dialogtest;
                 const HWND dialog = progress->hwnd();
                 const int dpi = DpiUtils::getDpiForWindow(dialog);
                 const RECT tryAgain = inClient(dialog, progress->tryAgainButtonWindow());
                 const RECT close = inClient(dialog, progress->closeButtonWindow());
                 EXPECT_GE(tryAgain.left, DpiUtils::scale(18, dpi)) << language;
                 EXPECT_EQ(close.left - tryAgain.right, DpiUtils::scale(8, dpi)) << language;
                 EXPECT_GE(widthOf(tryAgain),
                           static_cast<int>(shownCaptionWidth(text("TryAgainButtonText"), DpiUtils::scale(16, dpi))))
                     << language;
                 EXPECT_GE(widthOf(close),
                           static_cast<int>(shownCaptionWidth(text("CloseButtonText"), DpiUtils::scale(16, dpi))))
                     << language;
                 // The status line and the details stay below the title and above the buttons.
                 const RECT details = inClient(dialog, progress->detailsLabelWindow());
                 EXPECT_GE(inClient(dialog, progress->statusLabelWindow()).top, DpiUtils::scale(32, dpi)) << language;
                 EXPECT_TRUE(onlyButtonsAtTheirHeight(dialog, seenInWindow(dialog, progress->tryAgainButtonWindow()),
                                                      seenInWindow(dialog, progress->closeButtonWindow()), dpi))
                     << language << ": the details run down to the buttons";
                 EXPECT_LT(details.top, tryAgain.top) << language;
                 saveScreenshot(dialog, L"longest-" + wide(language) + L"-incomplete-" + std::to_wstring(dpi));
                 pressKey(VK_RETURN);
             },
             [&] { progress->postFinished(); },
             [&] {
                 using namespace dialogtest;
                 const int dpi = DpiUtils::getDpiForWindow(progress->hwnd());
                 const RECT done = inClient(progress->hwnd(), progress->doneButtonWindow());
                 EXPECT_GE(done.left, DpiUtils::scale(18, dpi)) << language;
                 saveScreenshot(progress->hwnd(), L"longest-" + wide(language) + L"-finished-" + std::to_wstring(dpi));
                 pressKey(VK_ESCAPE);
             }});
        EXPECT_EQ(progress->DoModal(nullptr), IDOK);
    }
    LocalizationEngine::instance().initialize();
}

}  // namespace
