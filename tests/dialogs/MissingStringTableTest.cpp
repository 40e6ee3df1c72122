#include "dialogs/ConfirmDialog.h"
#include "dialogs/UninstallDialog.h"

#include "DialogTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "logging/RootLogger.h"
#include "tests/support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using dialogtest::ModalScript;
using Step = ModalScript::Step;
using StepsFor = std::function<std::vector<Step>(std::function<HWND()>)>;

// What the engine logs for every text asked of it while it has no string table.
const std::string missingTableError = "Localization engine is not initialized, pls call initialize() first!";

std::wstring text(const char* key) { return LocalizationEngine::instance().getString(key); }

testing_support::CapturingLogger& missingTableSink() {
    static const std::shared_ptr<testing_support::CapturingLogger> sink = [] {
        auto created = std::make_shared<testing_support::CapturingLogger>(missingTableError);
        ember::addLogger(created, "");
        return created;
    }();
    // Records reach the sink on the logging thread, and only once its registration has run there.
    ember::drainLogQueue(std::chrono::seconds(10));
    return *sink;
}

size_t missingTableLinesSoFar() { return missingTableSink().lines().size(); }

void repaint(HWND dialog) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// As when the user switches to another window and back: the caption is drawn dimmed, then bright.
void deactivateAndActivate(HWND dialog) {
    for (const BOOL active : {FALSE, TRUE}) {
        SendMessageW(dialog, WM_NCACTIVATE, active, 0);
        SendMessageW(dialog, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
        UpdateWindow(dialog);
    }
}

// The pointer rests on the dialog's `index`-th visible control, or on a bare corner when it has
// fewer.
void hoverControl(HWND dialog, size_t index) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) {
            controls.push_back(child);
        }
    }
    if (index >= controls.size()) {
        const RECT client = dialogtest::clientRect(dialog);
        dialogtest::moveMouseTo(dialog, POINT{2, client.bottom - 2});
        return;
    }
    const RECT control = dialogtest::clientRect(controls[index]);
    dialogtest::moveMouseTo(controls[index], POINT{control.right / 2, control.bottom / 2});
}

struct DialogCase {
    const char* name;
    // Opens the dialog and runs the steps made for its window until they close it.
    std::function<void(const StepsFor&)> runWith;
};

void PrintTo(const DialogCase& dialogCase, std::ostream* out) { *out << dialogCase.name; }

template <class Dialog>
void runModal(Dialog& dialog, const StepsFor& stepsFor) {
    const std::function<HWND()> window = [&dialog] { return dialog.hwnd(); };
    ModalScript script(window, stepsFor(window));
    dialog.DoModal(nullptr);
}

const DialogCase dialogCases[] = {
    {"Confirm",
     [](const StepsFor& stepsFor) {
         ConfirmDialog dialog({text("UninstallConfirmContent"), text("UninstallButtonText"), true});
         runModal(dialog, stepsFor);
     }},
    {"Progress",
     [](const StepsFor& stepsFor) {
         UninstallDialog dialog;
         runModal(dialog, stepsFor);
     }},
};

class MissingStringTable : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        dialogtest::ensureUiEnvironment();
        missingTableSink().clear();
        ASSERT_FALSE(LocalizationEngine::instance().initialize([] { return std::optional<std::string>(); },
                                                               [] { return std::string("English"); }));
    }

    void TearDown() override { LocalizationEngine::instance().initialize(); }
};

TEST_P(MissingStringTable, IsLoggedWhileTheDialogIsBuiltNotOnEveryRepaint) {
    constexpr size_t hoveredControls = 6;
    // Lines logged once the dialog has been repainted this many times; the first paint has
    // already happened when the script starts.
    std::vector<std::pair<int, size_t>> linesAfterRepaints;
    int repaints = 0;
    const auto repaintAndCount = [&](HWND dialog, int times) {
        for (int i = 0; i < times; ++i) {
            repaint(dialog);
        }
        repaints += times;
        linesAfterRepaints.emplace_back(repaints, missingTableLinesSoFar());
    };

    GetParam().runWith([&](std::function<HWND()> dialog) {
        std::vector<Step> steps{[=] { repaintAndCount(dialog(), 1); }};
        // Each control in turn, then off them all: buttons redraw their hover look.
        for (size_t index = 0; index < hoveredControls; ++index) {
            steps.push_back([=] { hoverControl(dialog(), index); });
        }
        steps.push_back([=] { hoverControl(dialog(), hoveredControls); });
        steps.push_back([=] {
            deactivateAndActivate(dialog());
            repaintAndCount(dialog(), 5);
        });
        steps.push_back([=] { EndDialog(dialog(), IDCANCEL); });
        return steps;
    });

    ASSERT_EQ(linesAfterRepaints.size(), 2u);
    EXPECT_GT(linesAfterRepaints[0].second, 0u) << "the missing table is not reported at all";
    for (const auto& [afterRepaints, lines] : linesAfterRepaints) {
        EXPECT_EQ(lines, linesAfterRepaints[0].second) << "after " << afterRepaints << " repaints";
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, MissingStringTable, ::testing::ValuesIn(dialogCases),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

}  // namespace
