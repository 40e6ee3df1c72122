#pragma once

// The part of the accessibility property service (IAccPropServices) that the screen-reader
// helper uses, behind an interface so that tests can record the calls.

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <memory>

class IAccPropService {
public:
    virtual ~IAccPropService() = default;

    virtual HRESULT setHwndPropStr(HWND window, DWORD objectId, DWORD childId, const GUID& property,
                                   const wchar_t* value) = 0;
    virtual HRESULT setHwndProp(HWND window, DWORD objectId, DWORD childId, const GUID& property,
                                const VARIANT& value) = 0;
    virtual HRESULT clearHwndProps(HWND window, DWORD objectId, DWORD childId, const GUID* properties,
                                   int count) = 0;
};

// The system's service; null when it cannot be created. Starts the UI thread's COM when the
// program has one (ComApartment); elsewhere COM must be initialised on the thread.
std::unique_ptr<IAccPropService> createSystemAccPropService();

// The service the screen-reader helpers of the dialogs use: the system's, unless another source
// was set (a test records the calls where the platform answers none of them). An empty source
// puts the system's back.
using AccPropServiceSource = std::function<std::unique_ptr<IAccPropService>()>;
void setAccPropServiceSource(AccPropServiceSource source);
std::unique_ptr<IAccPropService> createAccPropService();
