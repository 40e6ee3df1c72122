// Every character of the string table has a glyph in "Segoe UI" or in a font it links to, so
// no language shows empty boxes. Under Wine this checks the test prefixes' stand-in fonts.

#include "common/StringUtils.h"
#include "tests/localization/LocalizationTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>
#include <gdiplus.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int cellSize = 48;
constexpr Gdiplus::REAL emPixels = 28.0f;
// Unassigned in Unicode: every font draws its missing-glyph box (or nothing) for it.
constexpr wchar_t unassignedCharacter = 0x0378;

class GdiplusSession {
public:
    GdiplusSession() {
        Gdiplus::GdiplusStartupInput input;
        status = Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusSession() {
        if (status == Gdiplus::Ok) {
            Gdiplus::GdiplusShutdown(token);
        }
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    Gdiplus::Status status = Gdiplus::GenericError;

private:
    ULONG_PTR token = 0;
};

// The pixels of one character drawn white on transparent, as the controls draw their texts.
std::vector<BYTE> inkOf(wchar_t character, const Gdiplus::Font& font) {
    Gdiplus::Bitmap bitmap(cellSize, cellSize, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        graphics.DrawString(&character, 1, &font, Gdiplus::PointF(4.0f, 4.0f), &white);
    }
    std::vector<BYTE> alpha;
    alpha.reserve(cellSize * cellSize);
    for (int y = 0; y < cellSize; ++y) {
        for (int x = 0; x < cellSize; ++x) {
            Gdiplus::Color pixel;
            bitmap.GetPixel(x, y, &pixel);
            alpha.push_back(pixel.GetA());
        }
    }
    return alpha;
}

bool hasInk(const std::vector<BYTE>& alpha) {
    for (BYTE value : alpha) {
        if (value != 0) {
            return true;
        }
    }
    return false;
}

// Each drawable character of the table, with the first language that uses it.
std::map<wchar_t, std::string> tableCharacters() {
    std::map<wchar_t, std::string> characters;
    const nlohmann::json table = nlohmann::json::parse(localization_test::sourceTableText());
    for (const auto& [language, texts] : table.items()) {
        for (const auto& [key, text] : texts.items()) {
            for (wchar_t character : toWide(text.get<std::string>())) {
                if (character != L' ' && character != 0x00A0 && character != 0x202F) {
                    characters.emplace(character, language);
                }
            }
        }
    }
    return characters;
}

class ScriptGlyphs : public ::testing::TestWithParam<int> {};

TEST_P(ScriptGlyphs, EveryCharacterOfTheTableIsDrawnWithARealGlyph) {
    GdiplusSession session;
    ASSERT_EQ(session.status, Gdiplus::Ok);
    Gdiplus::Font font(L"Segoe UI", emPixels, GetParam(), Gdiplus::UnitPixel);
    ASSERT_EQ(font.GetLastStatus(), Gdiplus::Ok);

    const std::vector<BYTE> missingGlyph = inkOf(unassignedCharacter, font);
    const std::map<wchar_t, std::string> characters = tableCharacters();
    ASSERT_GT(characters.size(), 500u);
    std::set<std::string> languagesWithBoxes;
    for (const auto& [character, language] : characters) {
        const std::vector<BYTE> ink = inkOf(character, font);
        if (!hasInk(ink) || ink == missingGlyph) {
            languagesWithBoxes.insert(language);
            ADD_FAILURE() << language << ": no glyph for U+" << std::hex << static_cast<unsigned>(character);
        }
    }
    EXPECT_TRUE(languagesWithBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(RegularAndBold, ScriptGlyphs,
                         ::testing::Values(Gdiplus::FontStyleRegular, Gdiplus::FontStyleBold),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == Gdiplus::FontStyleBold ? "Bold" : "Regular");
                         });

}  // namespace
