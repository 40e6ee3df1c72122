#pragma once

// The first window the user sees: asks whether to uninstall the per-user installation, or tells
// the user of an MSI installation to use the Control Panel and offers to open it. Returns IDOK
// when the action button is activated and IDCANCEL in every other way it can close.

#include "dialogs/DialogFrame.h"
#include "resources/ResourceIds.h"
#include "webinstaller/Button.h"
#include "webinstaller/FontSizes.h"
#include "webinstaller/Label.h"
#include "webinstaller/ScreenReaderHelper.h"
#include "windowing/DialogImpl.h"

#include <windows.h>

#include <memory>
#include <string>

struct ConfirmDialogParams {
    std::wstring content;     // the explanation below the title line
    std::wstring actionText;  // the action button's caption
    bool isExeInstall = true;
};

class ConfirmDialog : public windowing::DialogImpl<ConfirmDialog>, public DialogFrame<ConfirmDialog> {
public:
    enum { templateId = IDD_CONFIRM_DIALOG };
    static windowing::MessageMap<ConfirmDialog> messageMap();

    // Creates no window; DoModal does.
    explicit ConfirmDialog(const ConfirmDialogParams& params);
    ~ConfirmDialog();

    // The two buttons' windows while the dialog is shown, for screen-reader and keyboard checks.
    HWND actionButtonWindow() const;
    HWND cancelButtonWindow() const;

private:
    // A label's left and top edge and its right edge; the width follows.
    struct LabelPlacement {
        int left;
        int top;
        int right;
    };
    struct Margins {
        int right;
        int bottom;
    };

    friend class DialogFrame<ConfirmDialog>;

    LRESULT onInitDialog(UINT, WPARAM, LPARAM, bool&);
    LRESULT onDestroy(UINT, WPARAM, LPARAM, bool&);
    LRESULT onSetFocus(UINT, WPARAM lostFocus, LPARAM, bool& handled);
    LRESULT onKeyUp(UINT, WPARAM key, LPARAM lParam, bool&);
    LRESULT onClose(UINT, WPARAM, LPARAM, bool&);

    void build(int dpi);
    void annotate();
    void createLabels(int dpi);
    void createButtons(int dpi);
    void widenForLongCaptions();
    void growToFitButtons();
    int workAreaWidth();
    void destroyControls();
    void applyDpi(int dpi);
    void paintContent(Gdiplus::Graphics& graphics, const RECT& client);
    void closeFromCaption() { EndDialog(IDCANCEL); }
    void applyLook();

    std::shared_ptr<webinstaller::Label> titleLabel;
    std::shared_ptr<webinstaller::Label> contentLabel;
    std::shared_ptr<webinstaller::Button> actionButton;
    std::shared_ptr<webinstaller::Button> cancelButton;
    FontSizes fontSizes{};
    // Geometry, scaled for the current DPI from the values at 96 DPI kept in `at96`.
    RECT dialogRect{0, 0, 400, 188};
    LabelPlacement titleRect{18, 47, 382};
    LabelPlacement contentRect{18, 80, 382};
    Margins buttonMargins{20, 20};
    SIZE buttonSize{70, 32};
    int buttonGap = 8;
    struct GeometryAt96 {
        RECT dialogRect;
        LabelPlacement titleRect;
        LabelPlacement contentRect;
        Margins buttonMargins;
        SIZE buttonSize;
        int buttonGap;
    } at96{};
    int clientWidthForButtons = 0;  // the side margin, both buttons, their gap and right margin
    std::unique_ptr<ScreenReaderHelper> screenReader;
    std::wstring content;
    std::wstring actionText;
    bool isExeInstall;
};
