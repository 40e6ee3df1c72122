#include "dialogs/UninstallDialog.h"

#include "common/StringUtils.h"
#include "dialogs/DialogTexts.h"
#include "webinstaller/AccessibleName.h"

#include <oleacc.h>

namespace {

std::wstring replaced(std::wstring text, const std::wstring& placeholder, const std::wstring& value) {
    for (size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace

void UninstallDialog::annotate() {
    using LiveSetting = ScreenReaderHelper::LiveSetting;
    screenReader = std::make_unique<ScreenReaderHelper>();
    // Each step waits for what is being read; the end of the run is told at once.
    screenReader->setLiveSetting(statusLabel->hwnd(), LiveSetting::Assertive);
    screenReader->setLiveSetting(progressBar->hwnd(), LiveSetting::Polite);
    screenReader->setRole(progressBar->hwnd(), ROLE_SYSTEM_PROGRESSBAR);
    screenReader->setValue(progressBar->hwnd(), percentText(progressBar->getValue()));
    for (const HWND button : {doneButton->hwnd(), tryAgainButton->hwnd(), closeButton->hwnd()}) {
        screenReader->describeButton(button, localText("ControlTypeButton"), localText("ButtonAccDescription"));
    }
    screenReader->setLocalizedControlType(hwnd(), L"");
}

void UninstallDialog::setAccessibleNames() {
    setAccessibleName(progressBar->hwnd(), joinStrings({localText("UninstallingText"), percentText(0),
                                                        localText("ProgressInitialAnnouncement")},
                                                       L","));
    // The endings are announced by the status line; the buttons are read by their captions only.
    setAccessibleName(doneButton->hwnd(), localText("UninstallFinishButton"));
    setAccessibleName(tryAgainButton->hwnd(), localText("TryAgainButtonText"));
    setCloseButtonName();
}

void UninstallDialog::setCloseButtonName() { setAccessibleName(closeButton->hwnd(), localText("CloseButtonText")); }

// Screen readers read a live region's new name as soon as they are told that it changed.
void UninstallDialog::announceLiveRegion(HWND region, const std::wstring& name) {
    setAccessibleName(region, name);
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, region, OBJID_CLIENT, CHILDID_SELF);
}

std::wstring UninstallDialog::progressAnnouncement() const {
    return replaced(localText("ProgressBarUpdate"), L"{CURRENT_PERCENTAGE}", std::to_wstring(progressBar->getValue()));
}

void UninstallDialog::announceProgress() {
    setAccessibleName(progressBar->hwnd(), progressAnnouncement());
    // The user asked: the name is read again even when it is the same.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, progressBar->hwnd(), OBJID_CLIENT, CHILDID_SELF);
}
