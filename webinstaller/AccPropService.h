#pragma once

// The part of the accessibility property service (IAccPropServices) that the screen-reader
// helper uses, behind an interface so that tests can record the calls.

#include <windows.h>
#include <oaidl.h>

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

// The system's service; null when it cannot be created. COM must be initialised on the thread.
std::unique_ptr<IAccPropService> createSystemAccPropService();
