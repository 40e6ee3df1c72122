#include "webinstaller/ScreenReaderHelper.h"

#include "logging/Log.h"

#include <oleacc.h>

#include <algorithm>
#include <utility>

namespace {

// UI Automation property identifiers.
constexpr GUID LocalizedControlType_Property_GUID = {
    0x8763404f, 0xa1bd, 0x452a, {0x89, 0xc4, 0x3f, 0x01, 0xd3, 0x83, 0x38, 0x06}};
constexpr GUID LiveSetting_Property_GUID = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};

// Accessibility (MSAA) property identifiers.
constexpr GUID Role_Property_GUID = {0xcb905ff2, 0x7bd1, 0x4c05, {0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70}};
constexpr GUID Value_Property_GUID = {0x123fe443, 0x211a, 0x4615, {0x95, 0x27, 0xc4, 0x5a, 0x7e, 0x93, 0x71, 0x7a}};
constexpr GUID DefaultAction_Property_GUID = {
    0x180c072b, 0xc27f, 0x43c7, {0x99, 0x22, 0xf6, 0x35, 0x62, 0xa4, 0x63, 0x2b}};

// Annotations address the window's own client object.
constexpr DWORD clientObjectId = static_cast<DWORD>(OBJID_CLIENT);
constexpr DWORD selfChildId = CHILDID_SELF;

}  // namespace

ScreenReaderHelper::ScreenReaderHelper() : ScreenReaderHelper(createAccPropService()) {}

ScreenReaderHelper::ScreenReaderHelper(std::unique_ptr<IAccPropService> accPropService)
    : service(std::move(accPropService)) {
    if (!service) {
        LOG_ERROR("Could not get AccPropService instance for ScreenReaderHelper!");
    }
}

ScreenReaderHelper::~ScreenReaderHelper() {
    if (service) {
        for (const auto& [window, properties] : annotated) {
            const HRESULT hr = service->clearHwndProps(window, clientObjectId, selfChildId, properties.data(),
                                                       static_cast<int>(properties.size()));
            if (FAILED(hr)) {
                LOG_ERROR("Could not clear ScreenReaderHelper handler properties!");
            }
        }
    }
    service.reset();
    annotated.clear();
}

void ScreenReaderHelper::setLocalizedControlType(HWND window, std::wstring text) {
    if (!service || isAnnotated(window, LocalizedControlType_Property_GUID)) {
        return;
    }
    const HRESULT hr =
        service->setHwndPropStr(window, clientObjectId, selfChildId, LocalizedControlType_Property_GUID, text.c_str());
    if (FAILED(hr)) {
        LOG_ERROR("Could not set LocalizedControlType property for ScreenReaderHelper!");
        return;
    }
    remember(window, LocalizedControlType_Property_GUID);
}

void ScreenReaderHelper::setLiveSetting(HWND window, LiveSetting setting) {
    if (!service || isAnnotated(window, LiveSetting_Property_GUID)) {
        return;
    }
    VARIANT value{};
    value.vt = VT_I4;
    value.lVal = static_cast<LONG>(setting);
    const HRESULT hr = service->setHwndProp(window, clientObjectId, selfChildId, LiveSetting_Property_GUID, value);
    if (FAILED(hr)) {
        LOG_ERROR("Could not set LiveDescription property for ScreenReaderHelper!");
        return;
    }
    remember(window, LiveSetting_Property_GUID);
}

void ScreenReaderHelper::setRole(HWND window, LONG role) {
    if (!service || isAnnotated(window, Role_Property_GUID)) {
        return;
    }
    VARIANT value{};
    value.vt = VT_I4;
    value.lVal = role;
    const HRESULT hr = service->setHwndProp(window, clientObjectId, selfChildId, Role_Property_GUID, value);
    if (FAILED(hr)) {
        LOG_ERROR("Could not set Role property for ScreenReaderHelper!");
        return;
    }
    remember(window, Role_Property_GUID);
}

void ScreenReaderHelper::setDefaultAction(HWND window, const std::wstring& action) {
    if (!service || isAnnotated(window, DefaultAction_Property_GUID)) {
        return;
    }
    const HRESULT hr =
        service->setHwndPropStr(window, clientObjectId, selfChildId, DefaultAction_Property_GUID, action.c_str());
    if (FAILED(hr)) {
        LOG_ERROR("Could not set DefaultAction property for ScreenReaderHelper!");
        return;
    }
    remember(window, DefaultAction_Property_GUID);
}

void ScreenReaderHelper::describeButton(HWND window, const std::wstring& typeName, const std::wstring& defaultAction) {
    setRole(window, ROLE_SYSTEM_PUSHBUTTON);
    setLocalizedControlType(window, typeName);
    setDefaultAction(window, defaultAction);
}

void ScreenReaderHelper::setValue(HWND window, const std::wstring& value) {
    if (!service) {
        return;
    }
    const HRESULT hr =
        service->setHwndPropStr(window, clientObjectId, selfChildId, Value_Property_GUID, value.c_str());
    if (FAILED(hr)) {
        // The value changes with every step: one line tells as much as one per step.
        if (!valueFailureLogged) {
            LOG_ERROR("Could not set Value property for ScreenReaderHelper!");
            valueFailureLogged = true;
        }
        return;
    }
    if (!isAnnotated(window, Value_Property_GUID)) {
        remember(window, Value_Property_GUID);
    }
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

bool ScreenReaderHelper::isAnnotated(HWND window, const GUID& property) const {
    const auto found = annotated.find(window);
    return found != annotated.end() &&
           std::find(found->second.begin(), found->second.end(), property) != found->second.end();
}

void ScreenReaderHelper::remember(HWND window, const GUID& property) { annotated[window].push_back(property); }
