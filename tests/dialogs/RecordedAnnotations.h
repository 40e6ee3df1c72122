#pragma once

// The accessibility property service as tests see it: every annotation the dialogs set is
// recorded, as Wine's service answers each with E_NOTIMPL.

#include "webinstaller/AccPropService.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dialogtest {

struct Annotation {
    HWND window;
    GUID property;
    std::wstring text;
    LONG number;
};

// The windows' current annotations, as the service would hold them.
struct Annotations {
    std::vector<Annotation> set;

    const Annotation* find(HWND window, const GUID& property) const {
        for (auto it = set.rbegin(); it != set.rend(); ++it) {
            if (it->window == window && it->property == property) {
                return &*it;
            }
        }
        return nullptr;
    }
};

class RecordingService : public IAccPropService {
public:
    explicit RecordingService(std::shared_ptr<Annotations> annotations) : annotations(std::move(annotations)) {}

    HRESULT setHwndPropStr(HWND window, DWORD, DWORD, const GUID& property, const wchar_t* value) override {
        annotations->set.push_back({window, property, value, 0});
        return S_OK;
    }
    HRESULT setHwndProp(HWND window, DWORD, DWORD, const GUID& property, const VARIANT& value) override {
        annotations->set.push_back({window, property, L"", value.lVal});
        return S_OK;
    }
    HRESULT clearHwndProps(HWND, DWORD, DWORD, const GUID*, int) override { return S_OK; }

private:
    std::shared_ptr<Annotations> annotations;
};

}  // namespace dialogtest
