/*
 * Hands out accessibility property services through a replaceable factory. createAccPropService
 * asks the factory that was set, or else creates the system's COM object wrapped in a thin adapter
 * that passes each call and its HRESULT through unchanged. A factory set later affects only
 * services created after it; those already handed out stay as they are.
 */
#include "webinstaller/AccPropService.h"

#include "common/ScopedHandles.h"
#include "webinstaller/ComApartment.h"

#include <oleacc.h>

#include <utility>

namespace {

// The service's identifiers, spelled out here so that no GUID library is needed.
constexpr CLSID accPropServicesClassId = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID accPropServicesInterfaceId = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};

class SystemAccPropService : public IAccPropService {
public:
    explicit SystemAccPropService(common::ComPtr<IAccPropServices> service) : service(std::move(service)) {}

    HRESULT setHwndPropStr(HWND window, DWORD objectId, DWORD childId, const GUID& property,
                           const wchar_t* value) override {
        return service->SetHwndPropStr(window, objectId, childId, property, value);
    }

    HRESULT setHwndProp(HWND window, DWORD objectId, DWORD childId, const GUID& property,
                        const VARIANT& value) override {
        return service->SetHwndProp(window, objectId, childId, property, value);
    }

    HRESULT clearHwndProps(HWND window, DWORD objectId, DWORD childId, const GUID* properties,
                           int count) override {
        return service->ClearHwndProps(window, objectId, childId, properties, count);
    }

private:
    common::ComPtr<IAccPropServices> service;
};

// Read and written on the UI thread only.
AccPropServiceSource& serviceSource() {
    // Built on the first call and empty until a source is set; empty is the state that selects the
    // system's service.
    static AccPropServiceSource source;
    return source;
}

}  // namespace

void setAccPropServiceSource(AccPropServiceSource source) { serviceSource() = std::move(source); }

std::unique_ptr<IAccPropService> createAccPropService() {
    // A source that returns null is taken at its word: there is no second try with the system's
    // service, so callers must handle null in both cases.
    return serviceSource() ? serviceSource()() : createSystemAccPropService();
}

std::unique_ptr<IAccPropService> createSystemAccPropService() {
    // Has to come before CoCreateInstance, which fails on a thread where COM is not initialised.
    ComApartment::ensureStarted();
    common::ComPtr<IAccPropServices> service;
    const HRESULT hr = CoCreateInstance(accPropServicesClassId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                        accPropServicesInterfaceId, service.putVoid());
    if (FAILED(hr) || !service) {
        return nullptr;
    }
    return std::make_unique<SystemAccPropService>(std::move(service));
}
