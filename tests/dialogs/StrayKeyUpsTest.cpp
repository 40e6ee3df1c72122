// Releases of keys the dialog never saw pressed, through the system's input like a keyboard's:
// what Windows delivers when the person switches away and comes back with Alt+Tab, letting go
// of Alt before Tab. In each dialog and state, nothing moves, nothing is activated and nothing
// closes; the same keys pressed and released for real still act afterwards.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using dialogtest::ModalScript;
using Step = ModalScript::Step;

using dialogtest::windowText;

void sendKey(WORD key, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
}

// Only the release, as the keyboard reports it.
void releaseWithoutPress(WORD key) { sendKey(key, KEYEVENTF_KEYUP); }

// A press and its release through the same input.
void pressAndRelease(WORD key) {
    sendKey(key, 0);
    sendKey(key, KEYEVENTF_KEYUP);
}

// The releases that come back with the person: Alt+Tab's, and the keys that activate or close.
const WORD strayKeys[] = {VK_MENU, VK_TAB, VK_ESCAPE, VK_RETURN, VK_SPACE};

// After the dialog is in place, each stray release in its own step (so that each is handled
// before the next), then a check that nothing changed.
std::vector<Step> strayReleasesThen(Step check) {
    std::vector<Step> steps;
    for (const WORD key : strayKeys) {
        steps.push_back([key] { releaseWithoutPress(key); });
        steps.push_back(check);
    }
    return steps;
}

std::vector<Step> joined(std::vector<Step> first, const std::vector<Step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class StrayKeyUps : public ::testing::Test {
protected:
    void SetUp() override { dialogtest::ensureUiEnvironment(); }
};

struct ConfirmCase {
    const char* name;
    int tabsFirst;  // real Tab presses before the stray releases: 0 leaves the focus on the action button
};

class StrayKeyUpsInConfirm : public StrayKeyUps, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(StrayKeyUpsInConfirm, NeitherMoveTheFocusNorAnswer) {
    ConfirmDialog dialog(ConfirmDialogParams{L"Removes the program.", L"Uninstall", true});
    HWND expectedFocus = nullptr;
    std::vector<Step> steps;
    for (int tab = 0; tab < GetParam().tabsFirst; ++tab) {
        steps.push_back([] { dialogtest::pressKey(VK_TAB); });
    }
    steps.push_back([&] {
        // The dialog must be the one that takes the keyboard's input.
        SetForegroundWindow(dialog.hwnd());
        expectedFocus = GetFocus();
        ASSERT_TRUE(expectedFocus == dialog.actionButtonWindow() || expectedFocus == dialog.cancelButtonWindow());
    });
    steps = joined(steps, strayReleasesThen([&] { EXPECT_EQ(GetFocus(), expectedFocus) << "the focus moved"; }));
    // The same input with the press still acts: a Tab moves on, an Escape closes.
    steps.push_back([] { pressAndRelease(VK_TAB); });
    steps.push_back([&] {
        EXPECT_NE(GetFocus(), expectedFocus) << "a whole Tab no longer moves the focus";
        pressAndRelease(VK_ESCAPE);
    });
    const size_t stepCount = steps.size();
    ModalScript script([&dialog] { return dialog.hwnd(); }, std::move(steps));
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(script.stepsRun(), stepCount) << "the dialog closed before the real Escape";
}

const ConfirmCase confirmCases[] = {{"OnTheActionButton", 0}, {"OnCancel", 1}};

INSTANTIATE_TEST_SUITE_P(Focus, StrayKeyUpsInConfirm, ::testing::ValuesIn(confirmCases),
                         [](const ::testing::TestParamInfo<ConfirmCase>& info) { return info.param.name; });

TEST_F(StrayKeyUps, LeaveTheRunningProgressDialogAsItWas) {
    auto dialog = std::make_shared<UninstallDialog>();
    dialog->postProgress(40);
    std::wstring barName;
    std::vector<Step> steps{[&] {
        SetForegroundWindow(dialog->hwnd());
        ASSERT_EQ(GetFocus(), dialog->progressBarWindow());
        barName = windowText(dialog->progressBarWindow());
    }};
    steps = joined(steps, strayReleasesThen([&] {
                       EXPECT_EQ(GetFocus(), dialog->progressBarWindow());
                       EXPECT_EQ(windowText(dialog->progressBarWindow()), barName) << "a stray Space announced";
                   }));
    steps.push_back([&] { dialog->postFinished(); });
    steps.push_back([] { dialogtest::pressKey(VK_ESCAPE); });
    const size_t stepCount = steps.size();
    ModalScript script([&dialog] { return dialog->hwnd(); }, std::move(steps));
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
    EXPECT_EQ(script.stepsRun(), stepCount);
}

TEST_F(StrayKeyUps, DoNotCloseTheFinishedProgressDialog) {
    auto dialog = std::make_shared<UninstallDialog>();
    dialog->postFinished();
    std::vector<Step> steps{[&] {
        SetForegroundWindow(dialog->hwnd());
        ASSERT_EQ(GetFocus(), dialog->doneButtonWindow());
    }};
    steps = joined(steps, strayReleasesThen([&] { EXPECT_EQ(GetFocus(), dialog->doneButtonWindow()); }));
    steps.push_back([] { dialogtest::pressKey(VK_RETURN); });
    const size_t stepCount = steps.size();
    ModalScript script([&dialog] { return dialog->hwnd(); }, std::move(steps));
    EXPECT_EQ(dialog->DoModal(nullptr), IDOK);
    EXPECT_EQ(script.stepsRun(), stepCount) << "a stray release closed the dialog";
}

}  // namespace
