#include "webinstaller/UiFontFamilies.h"

#include "common/ScopedHandles.h"
#include "localization/LocalizationEngine.h"
#include "logging/Log.h"

#include <atomic>
#include <cwchar>
#include <vector>

// Each face in a collection of its own: GDI+ on Windows may give every style of a private
// family the look of the face added first.
struct UiFontFamilies::CopiedFace {
    // Line breaks, joiners and direction marks: laid out, never drawn from a font.
    static bool isInvisible(wchar_t character) {
        return character < 0x20 || (character >= 0x7F && character < 0xA0) ||
               (character >= 0x200B && character <= 0x200F) || (character >= 0x2028 && character <= 0x202E) ||
               (character >= 0x2060 && character <= 0x206F) || character == 0xFEFF;
    }

    // GDI+ may read the font from this memory for as long as the collection lives.
    std::vector<BYTE> bytes;
    Gdiplus::PrivateFontCollection collection;
    std::unique_ptr<Gdiplus::FontFamily> family;
    // The characters the face has glyphs for, as GDI reports them.
    std::vector<WCRANGE> characters;

    bool covers(const std::wstring& text) const {
        for (const wchar_t character : text) {
            if (isInvisible(character)) {
                continue;
            }
            bool found = false;
            for (const WCRANGE& range : characters) {
                if (character >= range.wcLow && character - range.wcLow < range.cGlyphs) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }
};

namespace {

std::atomic<UiFontFamilies*> liveInstance{nullptr};

std::vector<WCRANGE> charactersOf(HDC dc) {
    const DWORD size = GetFontUnicodeRanges(dc, nullptr);
    if (size < sizeof(GLYPHSET)) {
        return {};
    }
    std::vector<BYTE> buffer(size);
    auto* glyphs = reinterpret_cast<GLYPHSET*>(buffer.data());
    if (GetFontUnicodeRanges(dc, glyphs) != size) {
        return {};
    }
    return std::vector<WCRANGE>(glyphs->ranges, glyphs->ranges + glyphs->cRanges);
}

// The face GDI selects for the name: its font file and its characters. Nothing when GDI stands
// another font in, or when the face lies in a collection file (its tables alone are no font file).
std::unique_ptr<UiFontFamilies::CopiedFace> readInstalledFace(const wchar_t* name, bool bold) {
    LOGFONTW description{};
    description.lfHeight = -16;
    description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(description.lfFaceName, name, LF_FACESIZE - 1);
    const common::UniqueFont font(CreateFontIndirectW(&description));
    const common::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!font || !dc) {
        return nullptr;
    }
    const common::SelectedObject selected(dc.get(), font.get());
    wchar_t selectedName[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, selectedName);
    constexpr DWORD collectionTag = 0x66637474;  // 'ttcf'
    if (_wcsicmp(selectedName, name) != 0 || GetFontData(dc.get(), collectionTag, 0, nullptr, 0) != GDI_ERROR) {
        return nullptr;
    }
    const DWORD size = GetFontData(dc.get(), 0, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) {
        return nullptr;
    }
    auto face = std::make_unique<UiFontFamilies::CopiedFace>();
    face->bytes.resize(size);
    face->characters = charactersOf(dc.get());
    if (GetFontData(dc.get(), 0, 0, face->bytes.data(), size) != size || face->characters.empty()) {
        return nullptr;
    }
    return face;
}

std::unique_ptr<UiFontFamilies::CopiedFace> copyInstalledFace(bool bold) {
    auto face = readInstalledFace(uiFontFaceName, bold);
    if (!face ||
        face->collection.AddMemoryFont(face->bytes.data(), static_cast<INT>(face->bytes.size())) != Gdiplus::Ok) {
        return nullptr;
    }
    face->family = std::make_unique<Gdiplus::FontFamily>(uiFontFaceName, &face->collection);
    if (face->family->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    return face;
}

bool coversLoadedTexts(const UiFontFamilies::CopiedFace& face) {
    const LocalizationEngine& engine = LocalizationEngine::instance();
    if (!face.covers(LocalizationEngine::getAppName())) {
        return false;
    }
    for (const std::wstring& text : engine.getAllStrings()) {
        if (!face.covers(text)) {
            return false;
        }
    }
    return true;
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
    const std::lock_guard<std::mutex> lock(mutex);
    if (!copied) {
        copied = true;
        regular = copyInstalledFace(false);
        bold = copyInstalledFace(true);
        if (!regular || !bold) {
            LOG_WARN("Segoe UI could not be copied; its families are looked up among all installed fonts");
        }
    }
    if (!regular || !bold) {
        return nullptr;
    }
    const std::string& language = LocalizationEngine::instance().getLoadedLanguageName();
    if (language != checkedLanguage || checkedLanguage.empty()) {
        checkedLanguage = language;
        facesCoverTexts = coversLoadedTexts(*regular) && coversLoadedTexts(*bold);
    }
    if (!facesCoverTexts) {
        return nullptr;
    }
    return (style & Gdiplus::FontStyleBold) != 0 ? bold->family.get() : regular->family.get();
}
