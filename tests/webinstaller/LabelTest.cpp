#include "webinstaller/Label.h"

#include "UiTestSupport.h"
#include "logging/LogLevel.h"
#include "webinstaller/Drawing.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <numeric>

namespace {

using webinstaller::Label;
using webinstaller::LinkSpec;

// These tests hold for any font: the stand-in font is not the one the program is made for.
const std::wstring confirmQuestion =
    L"Are you sure you want to uninstall Talvo? All of its settings, shortcuts and downloaded data will be "
    L"removed from this computer, and this cannot be undone.";

class LabelTest : public uitest::ControlTest {
protected:
    std::shared_ptr<Label> makeLabel(const std::wstring& text, int width, std::vector<LinkSpec> links = {}) {
        return std::make_shared<Label>(host->hwnd(), text, 14, 18, 80, width, SecondaryColors.labelText, 96, false,
                                       std::move(links));
    }

    static std::wstring joined(const std::vector<std::wstring>& lines) {
        return std::accumulate(lines.begin(), lines.end(), std::wstring());
    }

    static bool sameBitmaps(Gdiplus::Bitmap& first, Gdiplus::Bitmap& second) {
        if (first.GetWidth() != second.GetWidth() || first.GetHeight() != second.GetHeight()) {
            return false;
        }
        for (UINT y = 0; y < first.GetHeight(); ++y) {
            for (UINT x = 0; x < first.GetWidth(); ++x) {
                if (uitest::pixelAt(first, x, y) != uitest::pixelAt(second, x, y)) {
                    return false;
                }
            }
        }
        return true;
    }

    static bool hasVisiblePixel(Gdiplus::Bitmap& bitmap) {
        for (UINT y = 0; y < bitmap.GetHeight(); ++y) {
            for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
                if ((uitest::pixelAt(bitmap, x, y) >> 24) != 0) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(LabelTest, BreaksOnlyAfterNonLettersAndNeverSplitsAWord) {
    auto label = makeLabel(confirmQuestion, 364);
    const auto& lines = label->getLines();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(joined(lines), confirmQuestion);
    for (size_t index = 0; index + 1 < lines.size(); ++index) {
        ASSERT_FALSE(lines[index].empty());
        EXPECT_FALSE(std::iswalpha(lines[index].back())) << "line " << index;
        // A line never starts inside a word: the character before it ended one.
        EXPECT_FALSE(std::iswalpha(lines[index + 1].front()) && std::iswalpha(lines[index].back()));
    }
}

TEST_F(LabelTest, HeightIsLinesTimesLineHeight) {
    for (const int width : {120, 364, 1000}) {
        auto label = makeLabel(confirmQuestion, width);
        EXPECT_GT(label->getLineHeight(), 0);
        EXPECT_EQ(label->height, label->getLineCount() * label->getLineHeight()) << width;
        ASSERT_NE(label->bitmap, nullptr);
        EXPECT_EQ(static_cast<int>(label->bitmap->GetHeight()), label->height);
        EXPECT_EQ(static_cast<int>(label->bitmap->GetWidth()), width);
    }
}

TEST_F(LabelTest, WordWiderThanTheLabelAddsEmptyLinesAboveIt) {
    const std::wstring longWord = L"Pneumonoultramicroscopicsilicovolcanoconiosis";
    auto label = makeLabel(L"A " + longWord + L" ends.", 60);
    const auto& lines = label->getLines();
    const auto wordLine = std::find(lines.begin(), lines.end(), longWord + L" ");
    ASSERT_NE(wordLine, lines.end()) << "the word stands whole on its own line";
    ASSERT_NE(wordLine, lines.begin());
    EXPECT_TRUE((wordLine - 1)->empty());
    EXPECT_EQ(lines.front(), L"A ");
    EXPECT_EQ(joined(lines), L"A " + longWord + L" ends.");
}

TEST_F(LabelTest, SameTextTwiceGivesTheSameBitmap) {
    auto label = makeLabel(confirmQuestion, 364);
    ASSERT_TRUE(hasVisiblePixel(*label->bitmap)) << "the stand-in font must draw text";
    const std::unique_ptr<Gdiplus::Bitmap> first(label->bitmap->Clone(0, 0, label->width, label->height,
                                                                      PixelFormat32bppARGB));
    const int firstHeight = label->height;
    label->setText(confirmQuestion, {});
    EXPECT_EQ(label->height, firstHeight);
    EXPECT_TRUE(sameBitmaps(*first, *label->bitmap));
}

TEST_F(LabelTest, TextOnItsTransparentBitmapKeepsItsColourAndVariesOnlyInCoverage) {
    // Grey-scale anti-aliasing: edge pixels are the text colour, partly transparent. Sub-pixel
    // (ClearType) rendering would blend them towards the black of the empty bitmap.
    auto label = std::make_shared<Label>(host->hwnd(), confirmQuestion, 14, 18, 80, 360, 0xFFFFFFFF, 96, false);
    ASSERT_NE(label->bitmap, nullptr);
    int inked = 0;
    for (UINT y = 0; y < label->bitmap->GetHeight(); ++y) {
        for (UINT x = 0; x < label->bitmap->GetWidth(); ++x) {
            const ArgbColor pixel = uitest::pixelAt(*label->bitmap, static_cast<int>(x), static_cast<int>(y));
            if ((pixel >> 24) != 0) {
                ++inked;
                ASSERT_EQ(pixel & 0x00FFFFFF, 0x00FFFFFFu) << "at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(inked, 0);
}

TEST_F(LabelTest, ALinkInRightToLeftTextIsShownAsTextAndReported) {
    // Where the ordered line puts the link is not known, so no link window is placed on it.
    const LONG_PTR style = GetWindowLongPtrW(host->hwnd(), GWL_EXSTYLE);
    SetWindowLongPtrW(host->hwnd(), GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
    auto label = makeLabel(L"\u05DC\u05E2\u05D6\u05E8\u05D4 \u05E8\u05D0\u05D5 {LINK-0}.", 360,
                           {LinkSpec{L"\u05D4\u05D0\u05EA\u05E8", L"https://example.invalid/"}});
    SetWindowLongPtrW(host->hwnd(), GWL_EXSTYLE, style);
    EXPECT_TRUE(label->getLinks().empty());
    ASSERT_NE(label->bitmap, nullptr);
    EXPECT_EQ(uitest::loggedMessages(ember::RootLoggerLevel::Error),
              std::vector<std::string>{"Links in right-to-left text are shown as plain text"});
}

TEST_F(LabelTest, PercentagesMayBreakAfterAnyDigit) {
    auto label = makeLabel(L"100%", 364);
    EXPECT_EQ(label->getLines(), std::vector<std::wstring>{L"100%"});
    label->setText(L"37%", {});
    EXPECT_EQ(label->getText(), L"37%");
    EXPECT_EQ(label->height, label->getLineHeight());
}

TEST_F(LabelTest, EmptyTextHasNoLinesAndNoHeightAndLogsNothing) {
    uitest::clearLog();
    auto label = makeLabel(L"", 364);
    EXPECT_EQ(label->getLineCount(), 0);
    EXPECT_EQ(label->height, 0);
    label->setText(L"", {});
    EXPECT_TRUE(uitest::loggedMessages(ember::RootLoggerLevel::Error).empty());
    EXPECT_TRUE(uitest::loggedMessages(ember::RootLoggerLevel::Warn).empty());
}

TEST_F(LabelTest, LabelWindowSitsWhereItsTextIsDrawn) {
    auto label = makeLabel(L"Uninstalling", 380);
    RECT placed{};
    GetWindowRect(label->hwnd(), &placed);
    MapWindowPoints(nullptr, host->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, 18);
    EXPECT_EQ(placed.top, 80);
    EXPECT_EQ(placed.right - placed.left, 380);
}

TEST_F(LabelTest, LinkPlaceholderIsMaskedAndItsLinkPlacedOnTheLine) {
    const std::vector<LinkSpec> specs{{L"the help page", L"https://help.example/uninstall"}};
    auto label = makeLabel(L"Read {LINK-0} for more. {LINK-1} stays.", 364, specs);

    EXPECT_EQ(label->getText(), L"Read theXhelpXpage for more. {LINK-1} stays.");
    ASSERT_EQ(label->getLinks().size(), 1u);
    const auto& link = label->getLinks().front();
    EXPECT_EQ(link->getText(), L"the help page");
    EXPECT_EQ(link->getTarget(), L"https://help.example/uninstall");

    // The link starts where the text before it ends, on the line that holds it.
    Gdiplus::Bitmap surface(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics measuring(&surface);
    const auto font = createUiFont(14, Gdiplus::FontStyleRegular);
    const int before =
        static_cast<int>(measureText(measuring, L"Read ", *font, Gdiplus::StringFormat::GenericDefault()).Width);
    RECT placed{};
    GetWindowRect(link->hwnd(), &placed);
    MapWindowPoints(nullptr, label->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, before);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(GetParent(link->hwnd()), label->hwnd());
}

TEST_F(LabelTest, MaskedLinkStaysOnOneLine) {
    const std::vector<LinkSpec> specs{{L"a-very.long link text", L"https://example.invalid/"}};
    auto label = makeLabel(L"Go to {LINK-0} now.", 90, specs);
    const auto& lines = label->getLines();
    const auto holding = std::find_if(lines.begin(), lines.end(), [](const std::wstring& line) {
        return line.find(L"aXveryXlongXlinkXtext") != std::wstring::npos;
    });
    ASSERT_NE(holding, lines.end());
    ASSERT_EQ(label->getLinks().size(), 1u);
    RECT placed{};
    GetWindowRect(label->getLinks().front()->hwnd(), &placed);
    MapWindowPoints(nullptr, label->hwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.top, static_cast<int>(holding - lines.begin()) * label->getLineHeight());
    ASSERT_GT(placed.top, 0);

    // The label window reaches the link's line, which would otherwise be clipped away.
    RECT labelClient{};
    GetClientRect(label->hwnd(), &labelClient);
    EXPECT_GE(labelClient.bottom, label->height);
}

TEST_F(LabelTest, NewLayoutReplacesTheLinksOfTheOldOne) {
    const std::vector<LinkSpec> specs{{L"help", L"https://example.invalid/"}};
    auto label = makeLabel(L"See {LINK-0}.", 364, specs);
    const HWND firstLink = label->getLinks().front()->hwnd();
    label->setText(L"Now see {LINK-0}.", specs);
    ASSERT_EQ(label->getLinks().size(), 1u);
    EXPECT_FALSE(IsWindow(firstLink));
}


// A screen reader reads the label's window text: the links by what they show, never the
// masked copies the line breaker works with; a placeholder without a link stays as it is.
struct NameCase {
    const wchar_t* text;
    std::vector<LinkSpec> links;
    const wchar_t* name;
};

class LabelName : public LabelTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LabelName, ReadsTheLinksDisplayTexts) {
    auto label = makeLabel(GetParam().text, 364, GetParam().links);
    wchar_t name[256] = {};
    GetWindowTextW(label->hwnd(), name, 256);
    EXPECT_EQ(std::wstring(name), GetParam().name) << "as created";

    label->setText(GetParam().text, GetParam().links);
    GetWindowTextW(label->hwnd(), name, 256);
    EXPECT_EQ(std::wstring(name), GetParam().name) << "after setText";
    EXPECT_EQ(label->getShownText(), GetParam().name);
}

const NameCase nameCases[] = {
    {L"Read our {LINK-0}.", {{L"Privacy statement", L"https://example.invalid/privacy"}}, L"Read our Privacy statement."},
    {L"{LINK-1} or {LINK-0}, 2 links",
     {{L"terms of use", L"https://example.invalid/terms"}, {L"help-page", L"https://example.invalid/help"}},
     L"help-page or terms of use, 2 links"},
    {L"No link {LINK-3} here.", {{L"unused", L"https://example.invalid/"}}, L"No link {LINK-3} here."},
    {L"Plain text.", {}, L"Plain text."},
};

INSTANTIATE_TEST_SUITE_P(Texts, LabelName, ::testing::ValuesIn(nameCases));

}  // namespace
