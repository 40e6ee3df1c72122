#include "webinstaller/ShapedTextWidth.h"

#include <vector>

ShapedTextWidth::~ShapedTextWidth() {
    if (cache != nullptr) {
        ScriptFreeCache(&cache);
    }
}

std::optional<float> ShapedTextWidth::width(HDC dc, const std::wstring& text) {
    if (text.empty()) {
        return 0.0f;
    }
    const int length = static_cast<int>(text.size());
    // There are never more runs than characters; one more entry marks the end of the last.
    std::vector<SCRIPT_ITEM> items(text.size() + 1);
    SCRIPT_STATE state{};
    state.uBidiLevel = 1;
    int itemCount = 0;
    if (FAILED(ScriptItemize(text.c_str(), length, length, nullptr, &state, items.data(), &itemCount))) {
        return std::nullopt;
    }

    long total = 0;
    for (int index = 0; index < itemCount; ++index) {
        const int start = items[index].iCharPos;
        const int count = items[index + 1].iCharPos - start;
        // Room for what shaping adds (ligatures take less, decompositions more); doubled until it fits.
        int glyphRoom = count * 3 / 2 + 16;
        std::vector<WORD> glyphs;
        std::vector<WORD> clusters(static_cast<size_t>(count));
        std::vector<SCRIPT_VISATTR> attributes;
        int glyphCount = 0;
        HRESULT shaped = E_OUTOFMEMORY;
        while (shaped == E_OUTOFMEMORY && glyphRoom <= 64 * (count + 16)) {
            glyphs.resize(static_cast<size_t>(glyphRoom));
            attributes.resize(static_cast<size_t>(glyphRoom));
            shaped = ScriptShape(dc, &cache, text.c_str() + start, count, glyphRoom, &items[index].a, glyphs.data(),
                                 clusters.data(), attributes.data(), &glyphCount);
            glyphRoom *= 2;
        }
        if (FAILED(shaped)) {
            return std::nullopt;
        }
        std::vector<int> advances(static_cast<size_t>(glyphCount));
        std::vector<GOFFSET> offsets(static_cast<size_t>(glyphCount));
        ABC extent{};
        if (FAILED(ScriptPlace(dc, &cache, glyphs.data(), glyphCount, attributes.data(), &items[index].a,
                               advances.data(), offsets.data(), &extent))) {
            return std::nullopt;
        }
        total += extent.abcA + static_cast<long>(extent.abcB) + extent.abcC;
    }
    return static_cast<float>(total);
}
