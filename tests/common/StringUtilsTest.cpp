/*
 * Exercises the shared text helpers: conversion between UTF-8 and wide strings, joining, ASCII
 * case folding, case-blind search and ordering, and the clock text. The joining, search and
 * ordering checks take their inputs from case tables, so a new input there is one more row and
 * needs no new test body.
 */
#include "common/StringUtils.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace {

TEST(TextEncoding, EmptyTextStaysEmpty) {
    EXPECT_EQ(toWide(""), L"");
    EXPECT_EQ(toNarrow(L""), "");
}

TEST(TextEncoding, RoundTripsNonAsciiAndEmbeddedNul) {
    // The length is explicit because the text holds a NUL, at which a plain char pointer would
    // end: 1+1+2+2+1+1+3 bytes make 11. The literal is split before the e, which would otherwise
    // be read as a further hex digit of \x9F.
    const std::string utf8("Gr\xC3\xBC\xC3\x9F" "e\0\xE6\x97\xA5", 11);
    const std::wstring utf16 = toWide(utf8);
    EXPECT_EQ(utf16, std::wstring(L"Gr\u00FC\u00DFe\0\u65E5", 7));
    EXPECT_EQ(toNarrow(utf16), utf8);
}

TEST(TextEncoding, InvalidByteBecomesReplacementCharacter) {
    // 0xFF never occurs in valid UTF-8. One bad byte gives one U+FFFD, and the letters on both
    // sides survive.
    EXPECT_EQ(toWide("a\xFF" "b"), L"a\uFFFDb");
}

struct JoinCase {
    std::vector<std::wstring> parts;
    std::wstring expected;
};

class JoinStrings : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinStrings, JoinsWithSeparatorBetweenNeighboursOnly) {
    EXPECT_EQ(joinStrings(GetParam().parts, L"\\"), GetParam().expected);
}

// Empty parts still count as neighbours: a, nothing, b has two gaps and so gets two separators.
INSTANTIATE_TEST_SUITE_P(Cases, JoinStrings,
                         ::testing::Values(JoinCase{{}, L""}, JoinCase{{L"a"}, L"a"},
                                           JoinCase{{L"", L"Programs"}, L"\\Programs"},
                                           JoinCase{{L"a", L"", L"b"}, L"a\\\\b"},
                                           JoinCase{{L"C:\\x", L"Programs", L"Brant Ember"},
                                                    L"C:\\x\\Programs\\Brant Ember"}));

TEST(CaseFolding, OnlyAsciiLettersAreLowered) {
    // The bytes C3 84 encode a capital letter outside ASCII and must pass through unchanged.
    EXPECT_EQ(toLowerAscii(std::string("AbC-Z\xC3\x84")), std::string("abc-z\xC3\x84"));
    EXPECT_EQ(toLowerAscii(std::wstring(L"ABC\u00C9\u0391z")), std::wstring(L"abc\u00C9\u0391z"));
}

struct ContainsCase {
    std::string haystack;
    std::string needle;
    bool expected;
};

class ContainsIgnoreCase : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsIgnoreCase, IsAFoldedSubstringTest) {
    EXPECT_EQ(containsIgnoreCase(GetParam().haystack, GetParam().needle), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsIgnoreCase,
    ::testing::Values(
        // A folder that is only a prefix of a longer folder name still matches.
        ContainsCase{"c:\\users\\u\\appdata\\local\\brantemberlauncher\\talvouninstaller.exe",
                     "C:\\Users\\u\\AppData\\Local\\BrantEmber", true},
        ContainsCase{"x\\INSIDE\\y", "inside", true}, ContainsCase{"abc", "", true},
        ContainsCase{"abc", "abcd", false},
        // Accented capitals are not folded onto their small letters.
        ContainsCase{"\xC3\xA4pfel", "\xC3\x84PFEL", false}));

struct CompareCase {
    std::wstring a;
    std::wstring b;
    int expectedSign;
};

class CompareIgnoreCase : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareIgnoreCase, OrdersByFoldedUnitsThenLength) {
    const int result = compareIgnoreCase(GetParam().a, GetParam().b);
    // Only the sign is compared, so a result of 7 counts as 1 and one of -3 as -1.
    EXPECT_EQ((result > 0) - (result < 0), GetParam().expectedSign);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareIgnoreCase,
                         ::testing::Values(CompareCase{L"ABC", L"abc", 0}, CompareCase{L"abc", L"abcd", -1},
                                           CompareCase{L"abcd", L"abc", 1}, CompareCase{L"abd", L"ABC", 1},
                                           CompareCase{L"\u00C9", L"\u00E9", -1}));

// The table above checks signs only; this pins the actual value for a missing tail.
TEST(CompareIgnoreCase, ShorterTextGivesExactlyMinusOne) { EXPECT_EQ(compareIgnoreCase(L"abc", L"abcd"), -1); }

TEST(UnixTime, IsWholeSecondsWithoutLeadingZeros) {
    const std::wstring text = unixTimeString();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.front(), L'0');
    for (wchar_t unit : text) {
        EXPECT_TRUE(std::iswdigit(unit));
    }
    // Later than 2024-01-01 and earlier than 2100.
    EXPECT_GT(std::stoll(text), 1704067200LL);
    EXPECT_LT(std::stoll(text), 4102444800LL);
}

}  // namespace
