// A whole run as a screen reader follows it: the confirm dialog accepted with Enter, the
// progress dialog through two steps to its end, closed with Done. What is read: the focused
// control of each dialog as it appears, and from the WinEvent log of the run, each control that
// gets the focus, each live region that changed and each name change of the focused control.
// Each text is read once and in order, and no name is set again unchanged (on Windows, setting
// a window's text tells screen readers that its name changed; Wine raises no event for it, so
// the names set are recorded as they are sent). Every button is a push button to assistive
// technology, named without the word for its type.

#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "RecordedAnnotations.h"
#include "common/StringUtils.h"
#include "localization/LocalizationEngine.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using dialogtest::ModalScript;
using dialogtest::WinEventRecorder;

constexpr GUID roleProperty = {0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
constexpr GUID localizedControlTypeProperty = {
    0x8763404f, 0xa1bd, 0x452a, {0x89, 0xc4, 0x3f, 0x01, 0xd3, 0x83, 0x38, 0x06}};
constexpr GUID defaultActionProperty = {0x180c072b, 0xc27f, 0x43c7, {0x99, 0x22, 0xf6, 0x35, 0x62, 0xa4, 0x63, 0x2b}};

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

using dialogtest::windowText;

// A focused control read as its dialog appears, at its place in the WinEvent log.
struct Appearance {
    size_t eventsBefore;
    std::wstring name;
};

// A window text set on this thread: the name before and the name given.
struct NameSet {
    HWND window;
    std::wstring before;
    std::wstring after;
};

std::vector<NameSet> namesSet;

LRESULT CALLBACK recordNameSet(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_SETTEXT && sent->lParam != 0) {
        namesSet.push_back({sent->hwnd, windowText(sent->hwnd), reinterpret_cast<const wchar_t*>(sent->lParam)});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// What a screen reader reads, in order, from the dialogs' appearances and the WinEvent log.
std::vector<std::wstring> readAloud(const std::vector<Appearance>& appearances,
                                    const std::vector<WinEventRecorder::Event>& log) {
    std::vector<std::wstring> read;
    HWND focused = nullptr;
    auto appearance = appearances.begin();
    for (size_t index = 0; index <= log.size(); ++index) {
        for (; appearance != appearances.end() && appearance->eventsBefore == index; ++appearance) {
            read.push_back(appearance->name);
        }
        if (index == log.size()) {
            break;
        }
        const WinEventRecorder::Event& event = log[index];
        if (event.event == EVENT_OBJECT_FOCUS) {
            focused = event.window;
            read.push_back(event.name);
        } else if (event.event == EVENT_OBJECT_LIVEREGIONCHANGED ||
                   (event.event == EVENT_OBJECT_NAMECHANGE && event.window == focused)) {
            read.push_back(event.name);
        }
    }
    return read;
}

// The comma-separated pieces of every text read, each counted once per time it is read.
std::map<std::wstring, int> piecesRead(const std::vector<std::wstring>& read) {
    std::map<std::wstring, int> pieces;
    for (const std::wstring& said : read) {
        size_t start = 0;
        while (start <= said.size()) {
            const size_t comma = said.find(L',', start);
            const size_t end = comma == std::wstring::npos ? said.size() : comma;
            ++pieces[said.substr(start, end - start)];
            start = end + 1;
        }
    }
    return pieces;
}

class ScreenReaderRun : public ::testing::Test {
protected:
    void SetUp() override {
        dialogtest::ensureUiEnvironment();
        setAccPropServiceSource([this] { return std::make_unique<dialogtest::RecordingService>(annotations); });
    }
    void TearDown() override { setAccPropServiceSource(nullptr); }

    // Every button carries the push-button role, its type and its default action.
    void expectPushButton(HWND button) {
        const dialogtest::Annotation* role = annotations->find(button, roleProperty);
        ASSERT_NE(role, nullptr) << "no role";
        EXPECT_EQ(role->number, ROLE_SYSTEM_PUSHBUTTON);
        const dialogtest::Annotation* type = annotations->find(button, localizedControlTypeProperty);
        ASSERT_NE(type, nullptr) << "no type";
        EXPECT_EQ(type->text, text("ControlTypeButton"));
        const dialogtest::Annotation* action = annotations->find(button, defaultActionProperty);
        ASSERT_NE(action, nullptr) << "no default action";
        EXPECT_FALSE(action->text.empty());
    }

    std::shared_ptr<dialogtest::Annotations> annotations = std::make_shared<dialogtest::Annotations>();
};

TEST_F(ScreenReaderRun, ReadsEachTextOnceAndKnowsTheButtons) {
    WinEventRecorder log(EVENT_OBJECT_FOCUS, EVENT_OBJECT_LIVEREGIONCHANGED);
    namesSet.clear();
    const HHOOK nameHook = SetWindowsHookExW(WH_CALLWNDPROC, &recordNameSet, nullptr, GetCurrentThreadId());
    ASSERT_NE(nameHook, nullptr);
    std::vector<Appearance> appearances;
    const auto noteAppearance = [&] { appearances.push_back({log.events().size(), windowText(GetFocus())}); };
    std::vector<HWND> buttons;
    std::vector<std::wstring> buttonNames;
    const auto noteButton = [&](HWND button) {
        buttons.push_back(button);
        wchar_t name[1024] = {};
        GetWindowTextW(button, name, 1024);
        buttonNames.push_back(name);
    };

    const std::wstring content = text("UninstallConfirmContent");
    const std::wstring actionText = text("UninstallButtonText");
    ConfirmDialog confirm(ConfirmDialogParams{content, actionText, true});
    {
        ModalScript script([&confirm] { return confirm.hwnd(); },
                           {[&] {
                               noteAppearance();
                               noteButton(confirm.actionButtonWindow());
                               noteButton(confirm.cancelButtonWindow());
                               expectPushButton(confirm.actionButtonWindow());
                               expectPushButton(confirm.cancelButtonWindow());
                               dialogtest::pressKey(VK_RETURN);
                           }});
        ASSERT_EQ(confirm.DoModal(nullptr), IDOK);
    }

    auto progress = std::make_shared<UninstallDialog>();
    {
        ModalScript script([&progress] { return progress->hwnd(); },
                           {[&] {
                                noteAppearance();
                                progress->postProgress(40);
                            },
                            [&] { progress->postProgress(40); },  // a report that tells nothing new
                            [&] { progress->postProgress(80); },
                            [&] { progress->postFinished(); },
                            [&] {
                                noteButton(progress->doneButtonWindow());
                                expectPushButton(progress->doneButtonWindow());
                                dialogtest::pressKey(VK_RETURN);
                            }});
        ASSERT_EQ(progress->DoModal(nullptr), IDOK);
    }

    UnhookWindowsHookEx(nameHook);
    const std::vector<std::wstring> read = readAloud(appearances, log.events());
    std::wstring logText;
    for (const std::wstring& said : read) {
        logText += L"  " + said + L"\n";
    }
    SCOPED_TRACE(toNarrow(L"read aloud:\n" + logText));

    const auto percentComplete = [](int percent) {
        std::wstring said = text("ProgressBarUpdate");
        const std::wstring placeholder = L"{CURRENT_PERCENTAGE}";
        said.replace(said.find(placeholder), placeholder.size(), std::to_wstring(percent));
        return said;
    };
    EXPECT_EQ(read, (std::vector<std::wstring>{
                        joinStrings({text("UninstallConfirmLabel"), content, actionText}, L","),
                        joinStrings({text("UninstallingText"), L"0%", text("ProgressInitialAnnouncement")}, L","),
                        percentComplete(40),
                        percentComplete(80),
                        text("UninstallFinishText"),
                        text("UninstallFinishButton"),
                    }));
    for (const auto& [piece, times] : piecesRead(read)) {
        EXPECT_EQ(times, 1) << toNarrow(piece) << " is read " << times << " times";
    }
    for (const NameSet& set : namesSet) {
        EXPECT_NE(set.before, set.after) << "set again unchanged: " << toNarrow(set.after);
    }

    // With the role set, a name that carried the type would have it read twice.
    for (const std::wstring& name : buttonNames) {
        for (const auto& [piece, times] : piecesRead({name})) {
            EXPECT_NE(piece, text("ControlTypeButton")) << toNarrow(name);
        }
    }
    EXPECT_EQ(buttons.size(), 3u);
}

}  // namespace
