#include "webinstaller/LineBreaker.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 px wide, so the expected lines can be worked out by hand.
float tenPixelsPerCharacter(const std::wstring& text) { return 10.0f * static_cast<float>(text.size()); }

struct BreakCase {
    const char* name;
    std::wstring text;
    int width;
    std::vector<std::wstring> expected;
};

class LineBreaking : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaking, BreaksAsExpected) {
    EXPECT_EQ(breakLines(GetParam().text, GetParam().width, tenPixelsPerCharacter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreaking,
    ::testing::Values(
        BreakCase{"Empty", L"", 100, {}},
        BreakCase{"FitsOnOneLine", L"ab cd", 100, {L"ab cd"}},
        BreakCase{"LinesKeepTheirTrailingSpace", L"ab cd ef", 35, {L"ab ", L"cd ", L"ef"}},
        BreakCase{"OverflowAtTheEndingCharacterKeepsTheWord", L"abc de", 40, {L"abc ", L"de"}},
        BreakCase{"OverflowInsideAWordMovesIt", L"ab cdef", 50, {L"ab ", L"cdef"}},
        BreakCase{"PunctuationEndsAWord", L"ab,cd.ef", 35, {L"ab,", L"cd.", L"ef"}},
        BreakCase{"DigitsEndWords", L"100%", 25, {L"100", L"%"}},
        BreakCase{"WideWordGetsEmptyLinesAbove", L"a bbbbbb", 30, {L"a ", L"", L"", L"", L"", L"bbbbbb"}},
        BreakCase{"LettersBeyondAsciiStayInTheirWord", L"x \u00FCber\u00DF", 40, {L"x ", L"", L"", L"\u00FCber\u00DF"}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
