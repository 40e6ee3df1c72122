// The program's own "Segoe UI" families come from the copied faces, not from the lookup among
// every installed font, and carry the installed faces' metrics in each style the controls use;
// the font each language draws with inks its script. Languages whose texts need a linked font
// keep the installed family. That the copies draw pixel for pixel as the installed family
// cannot fail under Wine, whose GDI+ draws a private family through GDI by its name: it is a
// check on Windows (docs/windows-checklist.md).

#include "UiTestSupport.h"
#include "localization/LocalizationEngine.h"
#include "localization/ResourceText.h"
#include "resources/ResourceIds.h"
#include "webinstaller/Drawing.h"
#include "webinstaller/UiFontFamilies.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct StyledText {
    const char* name;
    std::wstring text;
    int style;
    const char* language;  // loaded while the text is drawn, as the dialogs would draw it
};

void PrintTo(const StyledText& styled, std::ostream* out) { *out << styled.name; }

const StyledText styledTexts[] = {
    {"LatinRegular", L"Uninstall Talvo? Cancel", Gdiplus::FontStyleRegular, "English"},
    {"LatinBold", L"Uninstall Talvo? Cancel", Gdiplus::FontStyleBold, "English"},
    {"LatinUnderlined", L"Privacy statement", Gdiplus::FontStyleUnderline, "English"},
    {"CyrillicBold", L"\u0412\u0438\u0434\u0430\u043b\u0438\u0442\u0438 Talvo?", Gdiplus::FontStyleBold,
     "Ukrainian"},
    {"ChineseRegular", L"\u5378\u8f7d Talvo \u5417\uff1f", Gdiplus::FontStyleRegular, "Chinese"},
    {"JapaneseBold", L"Talvo \u3092\u30a2\u30f3\u30a4\u30f3\u30b9\u30c8\u30fc\u30eb", Gdiplus::FontStyleBold,
     "Japanese"},
    {"KoreanRegular", L"Talvo\ub97c \uc81c\uac70\ud560\uae4c\uc694?", Gdiplus::FontStyleRegular, "Korean"},
    // No language of the table is written in Thai; the row checks the bold copy's metrics.
    {"ThaiBold", L"\u0e16\u0e2d\u0e19\u0e01\u0e32\u0e23\u0e15\u0e34\u0e14\u0e15\u0e31\u0e49\u0e07",
     Gdiplus::FontStyleBold, "English"},
    {"HebrewRegular", L"\u05d4\u05e1\u05e8\u05ea Talvo", Gdiplus::FontStyleRegular, "Hebrew"},
    {"ArabicBold", L"\u0625\u0644\u063a\u0627\u0621 \u062a\u062b\u0628\u064a\u062a Talvo", Gdiplus::FontStyleBold,
     "Arabic"},
};

constexpr int pictureWidth = 400;
constexpr int pictureHeight = 40;
constexpr int fontSize = 18;

std::vector<ArgbColor> drawn(const Gdiplus::Font& font, const std::wstring& text) {
    const auto picture = createArgbBitmap(pictureWidth, pictureHeight);
    {
        Gdiplus::Graphics graphics(picture.get());
        enableAntiAliasing(graphics);
        enableGreyscaleText(graphics);
        const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::PointF(2.0f, 2.0f),
                            &white);
    }
    std::vector<ArgbColor> pixels;
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            pixels.push_back(uitest::pixelAt(*picture, x, y));
        }
    }
    return pixels;
}

Gdiplus::RectF measured(const Gdiplus::Font& font, const std::wstring& text) {
    const auto picture = createArgbBitmap(1, 1);
    const Gdiplus::Graphics graphics(picture.get());
    return measureText(graphics, text, font, Gdiplus::StringFormat::GenericDefault());
}

void useLanguage(const std::string& language) {
    const auto readTable = [] { return readResourceBytes(nullptr, IDR_LOCALIZATION_TABLE, RT_HTML); };
    ASSERT_TRUE(LocalizationEngine::instance().initialize(readTable, [language] { return language; }));
    ASSERT_EQ(LocalizationEngine::instance().getLoadedLanguageName(), language);
}

// A family's design metrics for a style, read from the face it was made of.
struct FaceMetrics {
    UINT16 emHeight;
    UINT16 ascent;
    UINT16 descent;
    UINT16 lineSpacing;
    bool operator==(const FaceMetrics&) const = default;
};

FaceMetrics metricsOf(const Gdiplus::Font& font) {
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    const INT style = font.GetStyle();
    return FaceMetrics{family.GetEmHeight(style), family.GetCellAscent(style), family.GetCellDescent(style),
                       family.GetLineSpacing(style)};
}

class UiFontFamiliesLook : public ::testing::TestWithParam<StyledText> {
protected:
    void SetUp() override {
        uitest::ensureUiEnvironment();
        useLanguage(GetParam().language);
    }
    // The other tests read the user's language.
    void TearDown() override { LocalizationEngine::instance().initialize(); }
};

TEST_P(UiFontFamiliesLook, DrawsAndMeasuresAsTheInstalledFamily) {
    const StyledText& styled = GetParam();
    const auto font = createUiFont(fontSize, styled.style);
    const Gdiplus::Font installed(uiFontFaceName, static_cast<Gdiplus::REAL>(fontSize), styled.style,
                                  Gdiplus::UnitPixel);
    ASSERT_EQ(font->GetLastStatus(), Gdiplus::Ok);
    ASSERT_EQ(installed.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(font->GetStyle(), installed.GetStyle());
    // A copy of the wrong face, or a damaged one, has other metrics.
    EXPECT_TRUE(metricsOf(*font) == metricsOf(installed)) << "the face's metrics differ from the installed one's";

    size_t inked = 0;
    for (const ArgbColor pixel : drawn(*font, styled.text)) {
        inked += (pixel >> 24) != 0 ? 1 : 0;
    }
    EXPECT_GT(inked, 100u) << "the text is drawn with next to nothing";
    EXPECT_GT(measured(*font, styled.text).Width, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Scripts, UiFontFamiliesLook, ::testing::ValuesIn(styledTexts),
                         [](const ::testing::TestParamInfo<StyledText>& info) { return std::string(info.param.name); });

struct LanguageFamilies {
    const char* language;
    bool copied;
};

void PrintTo(const LanguageFamilies& families, std::ostream* out) { *out << families.language; }

// Segoe UI has no Chinese, Japanese or Korean: those come from the fonts it links to.
const LanguageFamilies languageFamilies[] = {
    {"English", true}, {"Russian", true}, {"Arabic", true}, {"Hebrew", true}, {"Turkish", true},
    {"Chinese", false}, {"Japanese", false}, {"Korean", false}, {"Chinese (Taiwan)", false},
};

class UiFontFamiliesForLanguage : public ::testing::TestWithParam<LanguageFamilies> {
protected:
    void SetUp() override {
        uitest::ensureUiEnvironment();
        useLanguage(GetParam().language);
    }
    // The other tests read the user's language.
    void TearDown() override { LocalizationEngine::instance().initialize(); }
};

TEST_P(UiFontFamiliesForLanguage, AreCopiesOnlyWhereTheFaceHasEveryCharacter) {
    for (const int style : {Gdiplus::FontStyleRegular, Gdiplus::FontStyleBold}) {
        EXPECT_EQ(UiFontFamilies::forStyle(style) != nullptr, GetParam().copied) << "style " << style;
        const auto font = createUiFont(fontSize, style);
        ASSERT_EQ(font->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(font->GetStyle(), style);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, UiFontFamiliesForLanguage, ::testing::ValuesIn(languageFamilies),
                         [](const ::testing::TestParamInfo<LanguageFamilies>& info) {
                             std::string name;
                             for (const char character : std::string(info.param.language)) {
                                 if (std::isalpha(static_cast<unsigned char>(character))) {
                                     name += character;
                                 }
                             }
                             return name;
                         });

// The right-to-left output makes its GDI font from the family's name.
TEST(UiFontFamilies, NameTheirFamilySegoeUi) {
    uitest::ensureUiEnvironment();
    for (const int style : {Gdiplus::FontStyleRegular, Gdiplus::FontStyleBold}) {
        const auto font = createUiFont(fontSize, style);
        Gdiplus::FontFamily family;
        ASSERT_EQ(font->GetFamily(&family), Gdiplus::Ok);
        wchar_t name[LF_FACESIZE] = {};
        family.GetFamilyName(name);
        EXPECT_STREQ(name, uiFontFaceName);
    }
}

}  // namespace
