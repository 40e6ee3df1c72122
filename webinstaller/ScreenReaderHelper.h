#pragma once

// Tells screen readers what the self-drawn windows are: their localized control type, their
// role and value, and how changes are announced. Every property set is remembered per window
// and cleared again when the helper is destroyed.

#include "webinstaller/AccPropService.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class ScreenReaderHelper {
public:
    // How a live region's change is announced: after what is being read, or cutting it off.
    enum class LiveSetting : LONG { Polite = 1, Assertive = 2 };

    // Uses the accessibility property service of createAccPropService.
    ScreenReaderHelper();
    // Uses `service`; a null service makes every call do nothing.
    explicit ScreenReaderHelper(std::unique_ptr<IAccPropService> service);
    ~ScreenReaderHelper();

    ScreenReaderHelper(const ScreenReaderHelper&) = delete;
    ScreenReaderHelper& operator=(const ScreenReaderHelper&) = delete;

    // An empty text is allowed: the dialogs announce themselves without a type.
    void setLocalizedControlType(HWND window, std::wstring text);
    void setLiveSetting(HWND window, LiveSetting setting);
    // The accessible role (ROLE_SYSTEM_...), for a window whose class says nothing of it.
    void setRole(HWND window, LONG role);
    // What activating the control does, read by a screen reader on request.
    void setDefaultAction(HWND window, const std::wstring& action);
    // A self-drawn push button: its role, its type in the program's language and its default
    // action. Its name then needs no type word, which would be read twice.
    void describeButton(HWND window, const std::wstring& typeName, const std::wstring& defaultAction);
    // What the control reads as its value, for instance a progress bar's "40%". Unlike the
    // other properties it may change any time; screen readers are told that it did.
    void setValue(HWND window, const std::wstring& value);

private:
    bool isAnnotated(HWND window, const GUID& property) const;
    void remember(HWND window, const GUID& property);

    std::unique_ptr<IAccPropService> service;
    std::map<HWND, std::vector<GUID>> annotated;
    bool valueFailureLogged = false;
};
