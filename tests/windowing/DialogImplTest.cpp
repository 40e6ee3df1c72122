#include "windowing/DialogImpl.h"

#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr UINT runChecks = WM_APP + 1;
constexpr UINT answerWithResult = WM_APP + 2;

// Runs its checks from inside the modal loop, then ends with the code it was given.
class CheckingDialog : public windowing::DialogImpl<CheckingDialog> {
public:
    enum { templateId = IDD_UNINSTALL_DIALOG };

    static windowing::MessageMap<CheckingDialog> messageMap() {
        static constexpr windowing::MessageEntry<CheckingDialog> entries[] = {
            {WM_INITDIALOG, &CheckingDialog::onInitDialog},
            {runChecks, &CheckingDialog::onRunChecks},
            {answerWithResult, &CheckingDialog::onAnswerWithResult},
            {WM_NCHITTEST, &CheckingDialog::onHitTest},
        };
        return windowing::MessageMap<CheckingDialog>(entries);
    }

    LPARAM initParam = 0;
    HWND handleAtInit = nullptr;
    LRESULT answered = 0;
    LRESULT hitTest = 0;
    LRESULT unmappedText = 0;

private:
    LRESULT onInitDialog(UINT, WPARAM, LPARAM lParam, bool&) {
        initParam = lParam;
        handleAtInit = hwnd();
        PostMessageW(hwnd(), runChecks, 0, 0);
        return TRUE;
    }

    LRESULT onRunChecks(UINT, WPARAM, LPARAM, bool&) {
        answered = SendMessageW(hwnd(), answerWithResult, 0, 0);
        hitTest = SendMessageW(hwnd(), WM_NCHITTEST, 0, MAKELPARAM(1, 1));
        wchar_t text[16] = {};
        unmappedText = SendMessageW(hwnd(), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text));
        EndDialog(static_cast<INT_PTR>(initParam));
        return 0;
    }

    LRESULT onAnswerWithResult(UINT, WPARAM, LPARAM, bool&) { return 1234; }
    LRESULT onHitTest(UINT, WPARAM, LPARAM, bool&) { return HTCAPTION; }
};

TEST(DialogImpl, ModalRunOnATemplateReturnsWhatEndDialogWasGiven) {
    CheckingDialog dialog;
    EXPECT_EQ(dialog.DoModal(nullptr, 42), 42);
    EXPECT_EQ(dialog.initParam, 42);
    EXPECT_NE(dialog.handleAtInit, nullptr);
    EXPECT_EQ(dialog.hwnd(), nullptr);
}

TEST(DialogImpl, HandledResultsReachTheSenderAndOthersGetDefaultProcessing) {
    CheckingDialog dialog;
    dialog.DoModal(nullptr, 7);
    EXPECT_EQ(dialog.answered, 1234);
    EXPECT_EQ(dialog.hitTest, HTCAPTION);
    EXPECT_EQ(dialog.unmappedText, 5);  // "Talvo", the template's caption
}

TEST(DialogImpl, ModalRunOnATemplateInMemory) {
    struct alignas(DWORD) EmptyTemplate {
        DLGTEMPLATE header;
        WORD menu;
        WORD windowClass;
        WORD title;
    } emptyTemplate{};
    emptyTemplate.header.style = WS_POPUP | WS_CAPTION;
    emptyTemplate.header.cx = 100;
    emptyTemplate.header.cy = 50;

    CheckingDialog dialog;
    EXPECT_EQ(dialog.DoModalIndirect(&emptyTemplate.header, nullptr, 3), 3);
    EXPECT_EQ(dialog.answered, 1234);
}

}  // namespace
