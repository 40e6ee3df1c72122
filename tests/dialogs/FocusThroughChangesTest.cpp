// The keyboard focus survives a change of scale, whether or not the dialog is active, and never
// rests on a dialog window itself on the way: a screen reader that sees the dialog focused reads
// its name and cuts off what it was saying. A WinEvent hook sees every focus change.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "webinstaller/DpiUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using dialogtest::ModalScript;
using dialogtest::WinEventRecorder;

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

void sendDpiChange(HWND dialog, int dpi) {
    const RECT window = dialogtest::windowRect(dialog);
    const RECT suggested{window.left, window.top, window.left + dialogtest::widthOf(window) * dpi / 96,
                         window.top + dialogtest::heightOf(window) * dpi / 96};
    SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

bool contains(const std::vector<HWND>& windows, HWND window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Another top-level window of the program that takes the activation, as the Settings app does
// while the user changes the display scale.
class OtherWindow {
public:
    OtherWindow()
        : window(CreateWindowExW(0, L"STATIC", L"elsewhere", WS_POPUP | WS_VISIBLE, 600, 600, 120, 60, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    ~OtherWindow() { DestroyWindow(window); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    void activate() const { SetActiveWindow(window); }

private:
    HWND window;
};

class FocusThroughChanges : public ::testing::Test {
protected:
    void SetUp() override { dialogtest::ensureUiEnvironment(); }

    WinEventRecorder focusEvents{EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS};
};

TEST_F(FocusThroughChanges, ConfirmDialogKeepsCancelThroughAScaleChangeWhileInactive) {
    ConfirmDialog dialog(ConfirmDialogParams{text("UninstallConfirmContent"), text("UninstallButtonText"), true});
    std::unique_ptr<OtherWindow> other;
    ModalScript script([&dialog] { return dialog.hwnd(); },
                       {
                           [] { dialogtest::pressKey(VK_TAB); },
                           [&] {
                               ASSERT_EQ(GetFocus(), dialog.cancelButtonWindow());
                               other = std::make_unique<OtherWindow>();
                               other->activate();
                           },
                           [&] {
                               EXPECT_NE(GetActiveWindow(), dialog.hwnd());
                               focusEvents.clear();
                               sendDpiChange(dialog.hwnd(), 144);
                           },
                           [&] { SetActiveWindow(dialog.hwnd()); },
                           [&] {
                               EXPECT_EQ(GetFocus(), dialog.cancelButtonWindow())
                                   << "Enter must not land on the action button";
                               EXPECT_FALSE(contains(focusEvents.windowsOf(EVENT_OBJECT_FOCUS), dialog.hwnd()));
                               other.reset();
                               dialogtest::pressKey(VK_RETURN);
                           },
                       });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
}

struct ActiveChangeCase {
    const char* name;
    int tabs;  // from the action button
    bool cancelFocused;
};

class ConfirmDialogActiveChange : public FocusThroughChanges,
                                  public ::testing::WithParamInterface<ActiveChangeCase> {};

TEST_P(ConfirmDialogActiveChange, FocusGoesFromTheOldControlToItsSuccessorOnly) {
    ConfirmDialog dialog(ConfirmDialogParams{text("UninstallConfirmContent"), text("UninstallButtonText"), true});
    std::vector<ModalScript::Step> steps;
    for (int tab = 0; tab < GetParam().tabs; ++tab) {
        steps.push_back([] { dialogtest::pressKey(VK_TAB); });
    }
    steps.push_back([&] {
        focusEvents.clear();
        sendDpiChange(dialog.hwnd(), 144);
    });
    steps.push_back([&] {
        const HWND expected = GetParam().cancelFocused ? dialog.cancelButtonWindow() : dialog.actionButtonWindow();
        EXPECT_EQ(GetFocus(), expected);
        EXPECT_EQ(focusEvents.windowsOf(EVENT_OBJECT_FOCUS), std::vector<HWND>{expected})
            << "one focus change, straight to the new control";
        dialogtest::pressKey(VK_ESCAPE);
    });
    ModalScript script([&dialog] { return dialog.hwnd(); }, std::move(steps));
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Focus, ConfirmDialogActiveChange,
                         ::testing::Values(ActiveChangeCase{"OnTheAction", 0, false},
                                           ActiveChangeCase{"OnCancel", 1, true}),
                         [](const ::testing::TestParamInfo<ActiveChangeCase>& info) { return info.param.name; });

TEST_F(FocusThroughChanges, ProgressDialogGoesFromTheBarToDoneAtTheEnd) {
    auto dialog = std::make_shared<UninstallDialog>();
    dialog->postProgress(40);
    ModalScript script([&dialog] { return dialog->hwnd(); },
                       {
                           [&] {
                               ASSERT_EQ(GetFocus(), dialog->progressBarWindow());
                               focusEvents.clear();
                               sendDpiChange(dialog->hwnd(), 144);
                           },
                           [&] {
                               EXPECT_EQ(GetFocus(), dialog->progressBarWindow());
                               EXPECT_EQ(focusEvents.windowsOf(EVENT_OBJECT_FOCUS),
                                         std::vector<HWND>{dialog->progressBarWindow()});
                               focusEvents.clear();
                               dialog->postFinished();
                           },
                           [&] {
                               EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
                               EXPECT_EQ(focusEvents.windowsOf(EVENT_OBJECT_FOCUS),
                                         std::vector<HWND>{dialog->doneButtonWindow()})
                                   << "Done is focused before the bar goes";
                               focusEvents.clear();
                               sendDpiChange(dialog->hwnd(), 96);
                           },
                           [&] {
                               EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
                               EXPECT_EQ(focusEvents.windowsOf(EVENT_OBJECT_FOCUS),
                                         std::vector<HWND>{dialog->doneButtonWindow()});
                               dialogtest::pressKey(VK_RETURN);
                           },
                       });
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
}

TEST_F(FocusThroughChanges, ProgressDialogFinishedWhileInactiveFocusesDoneOnActivation) {
    auto dialog = std::make_shared<UninstallDialog>();
    std::unique_ptr<OtherWindow> other;
    ModalScript script([&dialog] { return dialog->hwnd(); },
                       {
                           [&] {
                               other = std::make_unique<OtherWindow>();
                               other->activate();
                           },
                           [&] {
                               focusEvents.clear();
                               dialog->postFinished();
                           },
                           [&] { SetActiveWindow(dialog->hwnd()); },
                           [&] {
                               EXPECT_EQ(GetFocus(), dialog->doneButtonWindow());
                               EXPECT_FALSE(contains(focusEvents.windowsOf(EVENT_OBJECT_FOCUS), dialog->hwnd()));
                               other.reset();
                               dialogtest::pressKey(VK_RETURN);
                           },
                       });
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
}

}  // namespace
