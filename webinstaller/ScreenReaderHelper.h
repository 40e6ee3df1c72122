#pragma once

// Tells screen readers what the self-drawn windows are: their localized control type and
// whether changes are announced at once. Every property set is remembered per window and
// cleared again when the helper is destroyed.

#include "webinstaller/AccPropService.h"

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class ScreenReaderHelper {
public:
    // Uses the system's accessibility property service.
    ScreenReaderHelper();
    // Uses `service`; a null service makes every call do nothing.
    explicit ScreenReaderHelper(std::unique_ptr<IAccPropService> service);
    ~ScreenReaderHelper();

    ScreenReaderHelper(const ScreenReaderHelper&) = delete;
    ScreenReaderHelper& operator=(const ScreenReaderHelper&) = delete;

    // An empty text is allowed: the dialogs announce themselves without a type.
    void setLocalizedControlType(HWND window, std::wstring text);
    // Announces changes at once ("assertive").
    void setLiveSetting(HWND window);

private:
    bool isAnnotated(HWND window, const GUID& property) const;
    void remember(HWND window, const GUID& property);

    std::unique_ptr<IAccPropService> service;
    std::map<HWND, std::vector<GUID>> annotated;
};
