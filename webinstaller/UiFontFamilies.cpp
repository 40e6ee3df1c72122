#include "webinstaller/UiFontFamilies.h"

#include "common/ScopedHandles.h"
#include "logging/Log.h"

#include <atomic>
#include <cwchar>
#include <vector>

// Each face in a collection of its own: GDI+ on Windows may give every style of a private
// family the look of the face added first.
struct UiFontFamilies::CopiedFace {
    // GDI+ may read the font from this memory for as long as the collection lives.
    std::vector<BYTE> bytes;
    Gdiplus::PrivateFontCollection collection;
    std::unique_ptr<Gdiplus::FontFamily> family;
};

namespace {

std::atomic<UiFontFamilies*> liveInstance{nullptr};

// The font file of the face GDI selects for the name; empty when GDI stands another font in,
// or when the face lies in a collection file (its tables alone are no font file).
std::vector<BYTE> installedFaceBytes(const wchar_t* name, bool bold) {
    LOGFONTW description{};
    description.lfHeight = -16;
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(description.lfFaceName, name, LF_FACESIZE - 1);
    const common::UniqueFont font(CreateFontIndirectW(&description));
    const common::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!font || !dc) {
        return {};
    }
    const common::SelectedObject selected(dc.get(), font.get());
    wchar_t selectedName[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, selectedName);
    constexpr DWORD collectionTag = 0x66637474;  // 'ttcf'
    if (_wcsicmp(selectedName, name) != 0 || GetFontData(dc.get(), collectionTag, 0, nullptr, 0) != GDI_ERROR) {
        return {};
    }
    const DWORD size = GetFontData(dc.get(), 0, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) {
        return {};
    }
    std::vector<BYTE> bytes(size);
    if (GetFontData(dc.get(), 0, 0, bytes.data(), size) != size) {
        return {};
    }
    return bytes;
}

std::unique_ptr<UiFontFamilies::CopiedFace> copyInstalledFace(bool bold) {
    auto face = std::make_unique<UiFontFamilies::CopiedFace>();
    face->bytes = installedFaceBytes(uiFontFaceName, bold);
    if (face->bytes.empty() ||
        face->collection.AddMemoryFont(face->bytes.data(), static_cast<INT>(face->bytes.size())) != Gdiplus::Ok) {
        return nullptr;
    }
    face->family = std::make_unique<Gdiplus::FontFamily>(uiFontFaceName, &face->collection);
    if (face->family->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    return face;
}

}  // namespace

UiFontFamilies::UiFontFamilies() { liveInstance.store(this); }

UiFontFamilies::~UiFontFamilies() {
    UiFontFamilies* expected = this;
    liveInstance.compare_exchange_strong(expected, nullptr);
}

const Gdiplus::FontFamily* UiFontFamilies::forStyle(int style) {
    UiFontFamilies* instance = liveInstance.load();
    return instance != nullptr ? instance->familyFor(style) : nullptr;
}

const Gdiplus::FontFamily* UiFontFamilies::familyFor(int style) {
    std::call_once(copied, [this] {
        regular = copyInstalledFace(false);
        bold = copyInstalledFace(true);
        if (!regular || !bold) {
            LOG_WARN("Segoe UI could not be copied; its families are looked up among all installed fonts");
        }
    });
    const CopiedFace* face = (style & Gdiplus::FontStyleBold) != 0 ? bold.get() : regular.get();
    return face != nullptr ? face->family.get() : nullptr;
}
